// Sizes and pruning of trees holding symbolic links, and of a pruned folder that is one.
// Wine makes no links itself: the Linux side makes Unix ones inside the Wine drive before
// the suite (helpers/MakeUnixLinks.cmake). Wine opens what such a link leads to even when
// asked for the link itself, and removes that through the handle: nothing may be removed
// through what was opened through a link.
#include <Util/FileUtils.h>

#include "helpers/WinePaths.h"
#include "support/LogCapture.h"

#include <QDir>
#include <QString>

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

using namespace Zelvan;
using namespace Zelvan::Util;

namespace {

std::wstring wide(const QString& path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

bool exists(const QString& path)
{
    return GetFileAttributesW(wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The attributes of the entry as its folder lists it (Wine's GetFileAttributesW follows
// the link).
DWORD listedAttributes(const QString& path)
{
    WIN32_FIND_DATAW found = {};
    const HANDLE search = FindFirstFileW(wide(path).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return 0;
    FindClose(search);
    return found.dwFileAttributes;
}

long long writeFile(const QString& path, std::size_t size)
{
    const HANDLE file = CreateFileW(wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE) << path.toStdString();
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    const std::vector<char> bytes(size, 'x');
    DWORD written = 0;
    WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return written;
}

class FolderLinksOnWindows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_links = ZQtUtilTest::WindowsPathOfUnixPath(ZQTUTIL_TEST_UNIX_LINKS);
        if (m_links.isEmpty())
            GTEST_SKIP() << "the Unix links of this suite exist under Wine only";
        // Made by the fixture FolderLinksOnWindows.MakeUnixLinks.
        ASSERT_TRUE(exists(m_links)) << m_links.toStdString();
    }

    QString path(const QString& name) const { return m_links + '\\' + QDir::toNativeSeparators(name); }

    QString m_links;
};

} // namespace

TEST_F(FolderLinksOnWindows, LinksInATreeAreMeasuredByTheirTargetAndNothingIsRemovedThroughThem)
{
    // Wine lists a link to a folder as a reparse point, as Windows does, and a link to a
    // file as the file it leads to: only the path of what it opens tells it apart.
    ASSERT_TRUE(exists(path("outside/victim.txt")));
    ASSERT_TRUE(listedAttributes(path("tree/folder-link")) & FILE_ATTRIBUTE_REPARSE_POINT);
    ASSERT_FALSE(listedAttributes(path("tree/file-link")) & FILE_ATTRIBUTE_REPARSE_POINT);
    const long long own = writeFile(path("tree/own.bin"), 300);

    {
        const ZQtUtilTest::LogCapture capture;
        // The file link counts its target's 1000 bytes; the folder link is not entered and
        // counts 0, with a line.
        EXPECT_EQ(GetPathSize(ioPath(wide(path("tree")))), own + 1000);
        const std::vector<std::string> errors = capture.messages(google::GLOG_ERROR);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors.front().find("folder-link"), std::string::npos) << errors.front();
    }

    RemoveDir(path("tree"), 0, true);
    EXPECT_FALSE(exists(path("tree/own.bin")));
    EXPECT_TRUE(exists(path("outside/victim.txt"))) << "removed through the link to it";
    EXPECT_TRUE(exists(path("outside/inner/kept.txt"))) << "removed through the link to its folder";
}

TEST_F(FolderLinksOnWindows, APrunedFolderThatIsALinkIsFollowedAllTheWayDown)
{
    // Deeper than the walk holds open at once on other systems. (GetPathSize takes a link
    // it is given for a file, and does not follow it.)
    QString folder = path("root");
    for (int level = 0; level < 30; ++level) {
        folder += "\\d";
        ASSERT_TRUE(CreateDirectoryW(wide(folder).c_str(), nullptr));
        writeFile(folder + "\\f.bin", 7);
    }
    RemoveDir(path("root-link"), 0, false);
    EXPECT_TRUE(exists(path("root")));
    EXPECT_FALSE(exists(path("root/d"))) << "the whole tree behind the link goes";
}
