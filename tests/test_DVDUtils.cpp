/*
 * Checks which name DVDLabel gives a folder on an ordinary disk, where no disc label is expected
 * to help. Each row describes a small folder tree, which is created in a temporary folder; one
 * path in it is then asked for and the answer compared.
 */
#include <Util/DVDUtils.h>

#include "support/TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using Zelvan::ioPath;
using Zelvan::Util::DVDLabel;
using ZQtUtilTest::createEntries;

namespace {

ioPath toPath(const QString& path)
{
    return ioPath(path.toUtf8().constData());
}

struct LabelCase
{
    const char* name;
    // A trailing slash marks a folder; other entries are files.
    QStringList entries; // below the temporary folder
    const char* asked;   // the path given to DVDLabel, below the temporary folder
    const char* expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LabelCase. Without it, a failure would not print the row by its name.
void PrintTo(const LabelCase& row, std::ostream* os)
{
    *os << row.name;
}

class DVDLabelOfFolder : public ::testing::TestWithParam<LabelCase>
{
};

TEST_P(DVDLabelOfFolder, FollowsTheDiscStructure)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    createEntries(folder.path(), GetParam().entries);
    EXPECT_EQ(DVDLabel(toPath(folder.filePath(GetParam().asked))), GetParam().expected);
}

// The parent names the disc only if nothing foreign lies beside VIDEO_TS: with AUDIO_TS the answer
// is "Holiday", with notes.txt it falls back to "VIDEO_TS". Row names become test names, so they
// must be unique and hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(DVDUtils, DVDLabelOfFolder,
    ::testing::Values(
        LabelCase{"CopyWithAudioFolder", {"Holiday/VIDEO_TS/", "Holiday/AUDIO_TS/"}, "Holiday/VIDEO_TS", "Holiday"},
        LabelCase{"CopyWithVideoFolderOnly", {"Holiday/VIDEO_TS/VTS_01_1.VOB"}, "Holiday/VIDEO_TS", "Holiday"},
        LabelCase{"ThumbnailCacheAndDotFilesIgnored",
            {"Holiday/VIDEO_TS/", "Holiday/Thumbs.db", "Holiday/.directory", "Holiday/.cache/"}, "Holiday/VIDEO_TS",
            "Holiday"},
        LabelCase{"TrailingSeparator", {"Holiday/VIDEO_TS/"}, "Holiday/VIDEO_TS/", "Holiday"},
        LabelCase{"StrayFileBeside", {"Holiday/VIDEO_TS/", "Holiday/notes.txt"}, "Holiday/VIDEO_TS", "VIDEO_TS"},
        LabelCase{"StrayFolderBeside", {"Holiday/VIDEO_TS/", "Holiday/Extras/"}, "Holiday/VIDEO_TS", "VIDEO_TS"},
        // The name test ignores case, the listing does not.
        LabelCase{"LowerCaseVideoFolder", {"Holiday/video_ts/"}, "Holiday/video_ts", "video_ts"},
        LabelCase{
            "LowerCaseAudioFolderBeside", {"Holiday/VIDEO_TS/", "Holiday/audio_ts/"}, "Holiday/VIDEO_TS", "VIDEO_TS"},
        LabelCase{"LowerCaseThumbnailCacheBeside", {"Holiday/VIDEO_TS/", "Holiday/thumbs.db"}, "Holiday/VIDEO_TS",
            "VIDEO_TS"},
        LabelCase{"FolderHoldingTheDisc", {"Holiday/VIDEO_TS/", "Holiday/AUDIO_TS/"}, "Holiday", "Holiday"},
        LabelCase{"AnyOtherFolder", {"Movies/Holiday/"}, "Movies", "Movies"}),
    [](const ::testing::TestParamInfo<LabelCase>& info) { return std::string(info.param.name); });

} // namespace
