// File and folder helpers on real folders in temporary places (mounted ones where the
// machine allows it), and the reveal against a stand-in file manager on the suite's
// private session bus.
#include "support/FakeDBusService.h"
#include "support/ForkedChild.h"
#include "support/LogCapture.h"
#include "support/OpenedUrls.h"
#include "support/QtPrinters.h"
#include "support/TestSupport.h"

#include <Util/FileUtils.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTranslator>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <ctime>
#include <dlfcn.h>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace Zelvan::Util;
using Zelvan::ioPath;
using Zelvan::PathValidationState;
using ZQtUtilTest::FakeDBusService;
using ZQtUtilTest::LogCapture;
using ZQtUtilTest::treeListing;

namespace Zelvan {
// Stands in the namespace of the enumeration because GoogleTest finds PrintTo() through the
// argument's type. The names are indexed by the state's numeric value, so their order must follow
// the enumeration and a new state needs a name here.
void PrintTo(PathValidationState state, std::ostream* os)
{
    static const char* const names[] = {
        "Valid", "Empty", "NotAbsolute", "NotAccessible", "SpaceAtNameEnd", "NotAvailable"};
    *os << names[static_cast<int>(state)];
}
} // namespace Zelvan

namespace {

// Turns a Qt path into the bytes the system calls below expect.
QByteArray Native(const QString& path)
{
    return QFile::encodeName(path);
}

// Creates or empties the file and fills it with `size` bytes. The folder must exist already; the
// overload for QString makes it first.
bool WriteFile(const QByteArray& nativePath, int size)
{
    const int fd = ::open(nativePath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    // A size of 0 is allowed: nothing is written, 0 equals 0, and an empty file remains. The tests
    // that use up inodes depend on that.
    const QByteArray content(size, 'x');
    const bool written = ::write(fd, content.constData(), std::size_t(size)) == size;
    // close() comes first in the condition, so the descriptor is released even after a short
    // write.
    return ::close(fd) == 0 && written;
}

bool WriteFile(const QString& path, int size)
{
    return QDir().mkpath(QFileInfo(path).path()) && WriteFile(Native(path), size);
}

// The target is stored as given and need not exist, which is how the tests make dangling links and
// links that lead to each other.
bool MakeLink(const QString& target, const QString& link)
{
    return ::symlink(Native(target).constData(), Native(link).constData()) == 0;
}

// A file whose name is not valid UTF-8. Qt cannot list such a name, so the file is removed
// here by name rather than with its temporary folder.
class ForeignNameFile
{
public:
    // The name is put together as bytes. 0xE9 followed by a dot is no valid UTF-8 sequence, and a
    // QString could not carry it unchanged.
    ForeignNameFile(const QString& folder, int size) : m_path(Native(folder) + "/caf\xE9.bin")
    {
        m_created = QDir().mkpath(folder) && WriteFile(m_path, size);
    }
    // When the tested code has already removed the file, this call just fails and the result is
    // not looked at.
    ~ForeignNameFile() { ::unlink(m_path.constData()); }
    ForeignNameFile(const ForeignNameFile&) = delete;
    ForeignNameFile& operator=(const ForeignNameFile&) = delete;

    bool created() const { return m_created; }
    bool exists() const
    {
        // Asks the system with the raw bytes, since the Qt file classes would need the name as a
        // QString.
        struct stat info;
        return ::lstat(m_path.constData(), &info) == 0;
    }
    ioPath path() const { return ioPath(m_path.constData()); }

private:
    const QByteArray m_path;
    bool m_created = false;
};

// Sets the modification time `days` days into the past.
bool SetAge(const QString& path, int days)
{
    // Counts whole days of 86400 seconds back from now: 10 days are 864000 seconds. The factor is
    // widened to time_t before the multiplication.
    const std::time_t when = std::time(nullptr) - std::time_t(days) * 24 * 60 * 60;
    // The first entry is the access time, the second the modification time; both get the same
    // value.
    const timespec times[2] = {{when, 0}, {when, 0}};
    return ::utimensat(AT_FDCWD, Native(path).constData(), times, 0) == 0;
}

// Picks the messages of ERROR severity, so lines of other levels do not disturb the comparisons.
std::vector<std::string> ErrorLines(const LogCapture& capture)
{
    return capture.messages(google::GLOG_ERROR);
}

// File systems mounted for one test and unmounted when it ends, however it ends. Mounting
// needs root (CAP_SYS_ADMIN); without it every call answers false and the test skips.
class ScopedMounts
{
public:
    ScopedMounts() = default;
    // Goes backwards because a later mount may lie inside an earlier one. MNT_DETACH takes the
    // mount out of the tree even while something still uses it.
    ~ScopedMounts()
    {
        for (auto target = m_targets.rbegin(); target != m_targets.rend(); ++target)
            ::umount2(target->constData(), MNT_DETACH);
    }
    ScopedMounts(const ScopedMounts&) = delete;
    ScopedMounts& operator=(const ScopedMounts&) = delete;

    // `options` go to the file system as they are, for example "size=64k". The target is noted
    // once the mount has succeeded, so the destructor leaves alone what was not mounted here.
    bool tmpfs(const QString& target, const char* options, bool readOnly = false)
    {
        if (!QDir().mkpath(target)
            || ::mount("tmpfs", Native(target).constData(), "tmpfs", readOnly ? MS_RDONLY : 0, options) != 0)
            return false;
        m_targets.push_back(Native(target));
        return true;
    }

    // Makes the folder `source` appear at `target` as well; what is written through one shows in
    // the other.
    bool bind(const QString& source, const QString& target)
    {
        if (!QDir().mkpath(target)
            || ::mount(Native(source).constData(), Native(target).constData(), nullptr, MS_BIND, nullptr) != 0)
            return false;
        m_targets.push_back(Native(target));
        return true;
    }

    // An image file mounted through a loop device.
    bool loop(const QString& image, const QString& target)
    {
        // Uses the mount program, which also sets up the loop device; the plain system call would
        // need one that is attached already.
        if (!QDir().mkpath(target) || QProcess::execute("mount", {"-o", "loop", image, target}) != 0)
            return false;
        m_targets.push_back(Native(target));
        return true;
    }

    // Needs two calls: the first binds the folder, still writable, the second remounts that
    // binding read-only. `source` itself remains writable. The target is noted between them, so
    // that it is unmounted even if the second call fails.
    bool readOnlyBind(const QString& source, const QString& target)
    {
        if (!QDir().mkpath(target)
            || ::mount(Native(source).constData(), Native(target).constData(), nullptr, MS_BIND, nullptr) != 0)
            return false;
        m_targets.push_back(Native(target));
        return ::mount(nullptr, Native(target).constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

private:
    std::vector<QByteArray> m_targets;
};

// A macro rather than a function, because GTEST_SKIP() returns from the function it stands in. It
// therefore belongs directly in a test body or SetUp(). The do-while makes it a single statement,
// which needs its semicolon.
#define MOUNT_OR_SKIP(mounted)                                                                                         \
    do {                                                                                                               \
        if (!(mounted))                                                                                                \
            GTEST_SKIP() << "mounting not permitted here";                                                             \
    } while (false)

#define SKIP_AS_ROOT()                                                                                                 \
    do {                                                                                                               \
        if (::geteuid() == 0)                                                                                          \
            GTEST_SKIP() << "root ignores permission bits; the read-only mount cases cover this";                      \
    } while (false)

// Gives each test a fresh temporary folder and a list of mounts that ends with the test.
class FileUtilsTest : public ::testing::Test
{
protected:
    QString path(const QString& relative) const { return m_root.filePath(relative); }

    QTemporaryDir m_root;
    // Declared after the folder, so unmounted before the folder is removed.
    ScopedMounts m_mounts;
};

// ---------------------------------------------------------------------------------------
// IsThisPathValid

const std::map<PathValidationState, QString> s_messages = {
    {PathValidationState::Empty, "Destination folder path cannot be empty"},
    {PathValidationState::NotAbsolute, "Destination folder path must be absolute"},
    {PathValidationState::NotAccessible, "Can't access the specified destination folder"},
    {PathValidationState::SpaceAtNameEnd, "Last letter in folder name mustn't be space"},
    {PathValidationState::NotAvailable, "The specified destination is not available"},
};

// One row of a path table: the text to check, with "{root}" replaced by the test's folder at run
// time, and the state expected for it.
struct ValidationCase
{
    const char* name;
    std::string path; // "{root}" holds the folders "existing" and "space " and the file "file.txt"
    PathValidationState state;

    // Failed cases are reported by name instead of as a dump of the object's bytes.
    friend void PrintTo(const ValidationCase& row, std::ostream* os) { *os << row.name; }
};

// Each name has 250 characters, below the usual limit of 255, so that the total length alone is at
// fault: 20 components with their slashes make 5020 characters, above PATH_MAX with its 4096.
std::string LongPath(int components)
{
    std::string path = "{root}";
    for (int i = 0; i < components; ++i)
        path += '/' + std::string(250, 'n');
    return path;
}

// The rows show which rule wins. Three blanks are not taken as empty but as not absolute. A
// trailing space is accepted in a folder that exists, "{root}/space ", but not in a path still to
// be made, even where the space belongs to an existing parent, as in "{root}/space /new".
const ValidationCase s_validationCases[] = {
    {"Empty", "", PathValidationState::Empty},
    {"Blanks", "   ", PathValidationState::NotAbsolute},
    {"Relative", "dir/sub", PathValidationState::NotAbsolute},
    {"ExistingFolder", "{root}/existing", PathValidationState::Valid},
    {"ExistingFolderWithSeparatorAtTheEnd", "{root}/existing/", PathValidationState::Valid},
    {"ExistingFolderEndingWithSpace", "{root}/space ", PathValidationState::Valid},
    {"ExistingFile", "{root}/file.txt", PathValidationState::NotAccessible},
    {"MissingWithSpaceBeforeSlash", "{root}/new /sub", PathValidationState::SpaceAtNameEnd},
    {"MissingWithSpaceBeforeBackslash", "{root}/new \\sub", PathValidationState::SpaceAtNameEnd},
    {"MissingEndingWithSpace", "{root}/new ", PathValidationState::SpaceAtNameEnd},
    {"MissingUnderTheFolderEndingWithSpace", "{root}/space /new", PathValidationState::SpaceAtNameEnd},
    {"MissingCreatable", "{root}/new/deeper/deepest", PathValidationState::Valid},
    // A name ending in a colon is no drive: "C:/" is a root on Windows only.
    {"MissingUnderANameEndingWithAColon", "{root}/new:/deeper:/deepest", PathValidationState::Valid},
    {"MissingUnderAFile", "{root}/file.txt/sub", PathValidationState::NotAvailable},
    {"MissingWithTooLongName", "{root}/" + std::string(300, 'n'), PathValidationState::NotAvailable},
    {"MissingWithTooLongPath", LongPath(20), PathValidationState::NotAvailable},
};

class PathValidation : public FileUtilsTest, public ::testing::WithParamInterface<ValidationCase>
{
protected:
    // Makes the three entries the table's comment names. The file has content, but for the check
    // it matters only that it is no folder.
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(path("existing")));
        ASSERT_TRUE(QDir().mkpath(path("space ")));
        ASSERT_TRUE(WriteFile(path("file.txt"), 3));
    }
};

TEST_P(PathValidation, FirstFailingRuleDecidesAndTheProbeLeavesNothing)
{
    // Taken before the probes, which create folders to find out whether a path can be made; the
    // listing at the end must be the same.
    const QStringList before = treeListing(m_root.path());
    const QString text = QString::fromStdString(GetParam().path).replace("{root}", m_root.path());
    const PathValidationState expected = GetParam().state;

    EXPECT_EQ(IsThisPathValid(text), expected);

    // The overload with a message answers true or false instead of a state. The marker text proves
    // that a valid path leaves the message alone.
    QString message = "untouched";
    EXPECT_EQ(IsThisPathValid(text, &message), expected == PathValidationState::Valid);
    EXPECT_EQ(message, expected == PathValidationState::Valid ? QString("untouched") : s_messages.at(expected));
    // A null message pointer is allowed and does not change the answer.
    EXPECT_EQ(IsThisPathValid(text, nullptr), expected == PathValidationState::Valid);

    EXPECT_EQ(treeListing(m_root.path()), before);
}

// The row's name becomes part of the test's name, so it may hold letters, digits and underscores
// only and must not occur twice.
INSTANTIATE_TEST_SUITE_P(FileUtils, PathValidation, ::testing::ValuesIn(s_validationCases),
    [](const ::testing::TestParamInfo<ValidationCase>& info) { return std::string(info.param.name); });

// A clean-up that went on removing empty parents would take "empty too" and "empty" along with
// "new"; it has to stop at what the probe made.
TEST_F(FileUtilsTest, ValidationKeepsEmptyFoldersThatWereThereBefore)
{
    ASSERT_TRUE(QDir().mkpath(path("empty/empty too")));
    EXPECT_EQ(IsThisPathValid(path("empty/empty too/new/newer")), PathValidationState::Valid);
    EXPECT_TRUE(QFileInfo(path("empty/empty too")).isDir());
    EXPECT_FALSE(QFileInfo::exists(path("empty/empty too/new")));
}

TEST_F(FileUtilsTest, ValidationRemovesWhatAFailedProbeCreated)
{
    // mkpath creates "made" and "made/x" before the over-long name fails.
    const QString tooLong = path("made/x/") + QString(300, 'n');
    // The last name of 300 characters is beyond the limit for one name, so the probe fails
    // halfway, with two folders already made.
    EXPECT_EQ(IsThisPathValid(tooLong), PathValidationState::NotAvailable);
    EXPECT_EQ(treeListing(m_root.path()), QStringList());
}

// Folders that exist, reached through "..", ".", doubled separators or a link after a folder
// the probe makes: the probe follows the path as the system does and removes only what it
// made itself, never an empty folder that was there.
const ValidationCase s_existingOnTheWayCases[] = {
    {"ParentsOfANewFolder", "{root}/base/new/../../victim", PathValidationState::Valid},
    {"DotsAfterANewFolder", "{root}/base/new/./../empty/.", PathValidationState::Valid},
    {"DoubledSeparators", "{root}/base//new//..//empty//", PathValidationState::Valid},
    {"NewFoldersAfterAParent", "{root}/base/new/../newer/newest", PathValidationState::Valid},
    {"ParentOfALinkedFolder", "{root}/base/new/../../link/../victim", PathValidationState::Valid},
    {"ThroughALinkAndUp", "{root}/link/new/../../victim", PathValidationState::Valid},
    // Up from the link's target, not from the link: a file stands in the way there.
    {"UpFromALinksTarget", "{root}/link/../blocker/new", PathValidationState::NotAvailable},
    {"UpFromALinksTargetIntoANewFolder", "{root}/link/../fresh/new", PathValidationState::Valid},
    {"ParentOfAFile", "{root}/base/new/../../far/blocker/../victim", PathValidationState::NotAvailable},
};

// Runs the paths that leave a new folder again or pass through a link. Cleaning up by the text of
// such a path could hit folders that were there before.
class ExistingOnTheWay : public FileUtilsTest, public ::testing::WithParamInterface<ValidationCase>
{
protected:
    void SetUp() override
    {
        // {root}/link leads to far/away; far/victim and the other empty folders must stay.
        for (const char* folder : {"base/empty", "victim", "far/away", "far/victim"})
            ASSERT_TRUE(QDir().mkpath(path(folder)));
        // Stands beside the link's target, so "{root}/link/../blocker/new" leads to
        // far/blocker/new and fails on the file. Shortened as text it would be {root}/blocker/new,
        // which could be created.
        ASSERT_TRUE(WriteFile(path("far/blocker"), 3));
        ASSERT_TRUE(MakeLink(path("far/away"), path("link")));
    }
};

// The listing covers the empty folders too, so a removed "victim" shows as a difference.
TEST_P(ExistingOnTheWay, TheProbeRemovesOnlyWhatItMade)
{
    const QStringList before = treeListing(m_root.path());
    EXPECT_EQ(
        IsThisPathValid(QString::fromStdString(GetParam().path).replace("{root}", m_root.path())), GetParam().state);
    EXPECT_EQ(treeListing(m_root.path()), before);
}

INSTANTIATE_TEST_SUITE_P(FileUtils, ExistingOnTheWay, ::testing::ValuesIn(s_existingOnTheWayCases),
    [](const ::testing::TestParamInfo<ValidationCase>& info) { return std::string(info.param.name); });

// Answers every text of the "QObject" context with a padded translation.
class PaddingTranslator : public QTranslator
{
public:
    // A null string means "no translation here", which leaves texts of other contexts as they are.
    // "abc" in the right context becomes two blanks, "<ABC>" and a line break, so the trimming can
    // be seen.
    QString translate(const char* context, const char* sourceText, const char*, int) const override
    {
        if (QByteArray(context) != "QObject")
            return {};
        return QString("  <%1>\n").arg(QString::fromUtf8(sourceText).toUpper());
    }
    // A translator without a loaded file counts as empty by default; this one has answers of its
    // own.
    bool isEmpty() const override { return false; }
};

TEST_F(FileUtilsTest, ValidationMessagesAreTranslatedAndTrimmed)
{
    PaddingTranslator translator;
    QCoreApplication::installTranslator(&translator);
    QString message;
    EXPECT_FALSE(IsThisPathValid("relative", &message));
    // Taken out before the comparison, as the translator is a local object and other tests expect
    // the plain texts.
    QCoreApplication::removeTranslator(&translator);
    EXPECT_EQ(message, "<DESTINATION FOLDER PATH MUST BE ABSOLUTE>");
}

TEST_F(FileUtilsTest, FolderWithoutWritePermissionIsNotAccessible)
{
    SKIP_AS_ROOT();
    ASSERT_TRUE(QDir().mkpath(path("locked")));
    // Mode 0555 allows listing and entering but no new entries.
    ASSERT_EQ(::chmod(Native(path("locked")).constData(), 0555), 0);
    // The two states differ by what is missing: the folder exists but cannot be written to, while
    // the one below it cannot even be created.
    EXPECT_EQ(IsThisPathValid(path("locked")), PathValidationState::NotAccessible);
    EXPECT_EQ(IsThisPathValid(path("locked/new")), PathValidationState::NotAvailable);
    EXPECT_FALSE(CanCreateFileIn(path("locked")));
    EXPECT_TRUE(CanReadFileIn(path("locked")));
    ::chmod(Native(path("locked")).constData(), 0755);
}

TEST_F(FileUtilsTest, FolderWithoutReadPermissionCannotBeRead)
{
    SKIP_AS_ROOT();
    ASSERT_TRUE(QDir().mkpath(path("drop box")));
    // Mode 0300 is the reverse: entries can be made and reached by name, but the folder cannot be
    // listed. Reading and creating are therefore checked apart.
    ASSERT_EQ(::chmod(Native(path("drop box")).constData(), 0300), 0);
    EXPECT_FALSE(CanReadFileIn(path("drop box")));
    EXPECT_TRUE(CanCreateFileIn(path("drop box")));
    ::chmod(Native(path("drop box")).constData(), 0755);
}

// ---------------------------------------------------------------------------------------
// Access probes, on ordinary and on read-only or full volumes

TEST_F(FileUtilsTest, ProbesOfAWritableFolderLeaveNothingBehind)
{
    // TryCreateTmpFile() really creates a file, so the empty listing at the end shows that it is
    // removed again.
    EXPECT_TRUE(TryCreateTmpFile(m_root.path()));
    EXPECT_TRUE(CanCreateFileIn(m_root.path()));
    EXPECT_TRUE(CanReadFileIn(m_root.path()));
    EXPECT_EQ(treeListing(m_root.path()), QStringList());
}

TEST_F(FileUtilsTest, ProbesOfAMissingFolderFail)
{
    EXPECT_FALSE(TryCreateTmpFile(path("missing")));
    EXPECT_FALSE(CanCreateFileIn(path("missing")));
    EXPECT_FALSE(CanReadFileIn(path("missing")));
    // An empty path is refused like a missing folder and not taken for the current one.
    EXPECT_FALSE(CanReadFileIn(QString()));
}

// The two ways to a volume that cannot be written to.
struct ReadOnlyCase
{
    const char* name;
    bool bind; // a read-only bind of a writable folder, or a read-only tmpfs

    friend void PrintTo(const ReadOnlyCase& row, std::ostream* os) { *os << row.name; }
};

class ReadOnlyVolume : public FileUtilsTest, public ::testing::WithParamInterface<ReadOnlyCase>
{
};

// The refusal comes from the mount and not from permission bits, so it holds for root, who has to
// run this test for the mounts to work.
TEST_P(ReadOnlyVolume, RefusesNewFilesEvenToRoot)
{
    const QString mounted = path("mounted");
    ASSERT_TRUE(QDir().mkpath(path("source")));
    MOUNT_OR_SKIP(
        GetParam().bind ? m_mounts.readOnlyBind(path("source"), mounted) : m_mounts.tmpfs(mounted, "size=64k", true));
    EXPECT_EQ(IsThisPathValid(mounted), PathValidationState::NotAccessible);
    EXPECT_EQ(IsThisPathValid(mounted + "/new"), PathValidationState::NotAvailable);
    EXPECT_FALSE(TryCreateTmpFile(mounted));
    EXPECT_FALSE(CanCreateFileIn(mounted));
    EXPECT_TRUE(CanReadFileIn(mounted));
    // In the bind case a probe file that slipped through the mount would turn up in "source",
    // which is the same folder seen from its writable side.
    EXPECT_EQ(treeListing(path("source")), QStringList());
}

INSTANTIATE_TEST_SUITE_P(FileUtils, ReadOnlyVolume,
    ::testing::Values(ReadOnlyCase{"Bind", true}, ReadOnlyCase{"Tmpfs", false}),
    [](const ::testing::TestParamInfo<ReadOnlyCase>& info) { return std::string(info.param.name); });

TEST_F(FileUtilsTest, FullVolumeFailsThroughTheTemporaryFileProbe)
{
    // Few inodes: once they are used up, no file can be created although the rights allow it.
    const QString full = path("full");
    MOUNT_OR_SKIP(m_mounts.tmpfs(full, "size=64k,nr_inodes=8"));
    int files = 0;
    // Empty files use up inodes and no space. The cap of 100 ends the loop if the limit is not
    // honoured, and the assertion after it then fails.
    while (files < 100 && WriteFile(Native(full + QString("/filler%1").arg(files)), 0))
        ++files;
    ASSERT_LT(files, 100) << "the volume never filled up";

    // The permission bits still allow writing here; just the attempt to create a file reveals that
    // the volume takes no more.
    EXPECT_FALSE(TryCreateTmpFile(full));
    EXPECT_FALSE(CanCreateFileIn(full));
    EXPECT_TRUE(CanReadFileIn(full));
    EXPECT_EQ(IsThisPathValid(full), PathValidationState::NotAccessible);
}

// ---------------------------------------------------------------------------------------
// GetPathSize

TEST_F(FileUtilsTest, SizeOfAMissingPathIsZeroWithOneLogLine)
{
    const QString missing = path("missing");
    LogCapture capture;
    EXPECT_EQ(GetPathSize(ioPath(missing.toUtf8().constData())), 0);
    // The log text is compared letter for letter, spelling included, so a change of the message
    // has to be made here too.
    ASSERT_EQ(ErrorLines(capture), std::vector<std::string>{"Erorr get size for: " + missing.toStdString()});
    EXPECT_EQ(capture.records().front().path, "Util/FileUtils.cpp");
}

// The sizes differ so that a skipped file shows in the sum: 10 + 20 + 5 + 7 = 42, with the hidden
// file giving the 5 and the one two folders down the 7. Folders themselves add nothing, as the
// empty one shows.
TEST_F(FileUtilsTest, SizeSumsTheFilesOfATreeHiddenOnesIncluded)
{
    ASSERT_TRUE(WriteFile(path("tree/ten.bin"), 10));
    ASSERT_TRUE(WriteFile(path("tree/twenty.bin"), 20));
    ASSERT_TRUE(WriteFile(path("tree/.hidden"), 5));
    ASSERT_TRUE(WriteFile(path("tree/sub/deeper/seven.bin"), 7));
    ASSERT_TRUE(QDir().mkpath(path("tree/empty")));

    LogCapture capture;
    EXPECT_EQ(GetPathSize(ioPath(path("tree").toUtf8().constData())), 42);
    EXPECT_EQ(GetPathSize(ioPath(path("tree/twenty.bin").toUtf8().constData())), 20);
    EXPECT_EQ(GetPathSize(ioPath(path("tree/empty").toUtf8().constData())), 0);
    EXPECT_TRUE(ErrorLines(capture).empty());
}

// Sparse files of any size, on a tmpfs (whose file size limit is that of the type).
bool MakeSparseFile(const QString& path, long long size)
{
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    // ftruncate() sets the length without writing data, so a file of 2^62 bytes fits on a volume
    // of one megabyte.
    const int fd = ::open(Native(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const bool sized = fd >= 0 && ::ftruncate(fd, off_t(size)) == 0;
    // The descriptor is closed before the result of the sizing is looked at, so it is released in
    // both cases.
    return fd >= 0 && ::close(fd) == 0 && sized;
}

TEST_F(FileUtilsTest, SizesPastTheLargestValueStayAtIt)
{
    const QString volume = path("volume");
    MOUNT_OR_SKIP(m_mounts.tmpfs(volume, "size=1m"));
    // A quarter of 2^63, the first value that no longer fits. In "within" two files of two
    // quarters reach exactly 2^63, one too many. In "above" the subfolder's two quarters fit, and
    // adding them to three quarters overflows.
    constexpr long long quarter = 1LL << 61;
    constexpr long long largest = std::numeric_limits<long long>::max();
    // Within a folder, and when a folder's sum is added to the one above.
    ASSERT_TRUE(MakeSparseFile(volume + "/within/a", 2 * quarter));
    ASSERT_TRUE(MakeSparseFile(volume + "/within/b", 2 * quarter));
    ASSERT_TRUE(MakeSparseFile(volume + "/above/a", 3 * quarter));
    ASSERT_TRUE(MakeSparseFile(volume + "/above/sub/b", quarter));
    ASSERT_TRUE(MakeSparseFile(volume + "/above/sub/c", quarter));
    // Just below the largest value the sum is exact.
    ASSERT_TRUE(MakeSparseFile(volume + "/below/a", 2 * quarter));
    // 2^62 + 2^62 - 2 is 2^63 - 2, one below the largest value, so a sum that is capped too early
    // is noticed.
    ASSERT_TRUE(MakeSparseFile(volume + "/below/sub/b", 2 * quarter - 2));

    LogCapture capture;
    EXPECT_EQ(GetPathSize(ioPath((volume + "/within").toUtf8().constData())), largest);
    EXPECT_EQ(GetPathSize(ioPath((volume + "/above").toUtf8().constData())), largest);
    // Adds folders that are already at the limit; the sum must stay there and not wrap round to a
    // negative number.
    EXPECT_EQ(GetPathSize(ioPath(volume.toUtf8().constData())), largest);
    EXPECT_EQ(GetPathSize(ioPath((volume + "/below").toUtf8().constData())), largest - 1);
    EXPECT_TRUE(ErrorLines(capture).empty());
}

// A link to a file counts with the file's size, here 10 + 1000 = 1010. A link to a folder, a
// dangling one and two that point at each other count as zero, with an ERROR line for each.
TEST_F(FileUtilsTest, SizeCountsLinkedFilesAndNeverEntersLinks)
{
    ASSERT_TRUE(WriteFile(path("outside/big.bin"), 1000));
    ASSERT_TRUE(WriteFile(path("tree/ten.bin"), 10));
    ASSERT_TRUE(MakeLink(path("outside/big.bin"), path("tree/to file")));
    ASSERT_TRUE(MakeLink(path("outside"), path("tree/to folder")));
    ASSERT_TRUE(MakeLink(path("nowhere"), path("tree/dangling")));
    ASSERT_TRUE(MakeLink(path("tree/loop b"), path("tree/loop a")));
    ASSERT_TRUE(MakeLink(path("tree/loop a"), path("tree/loop b")));

    LogCapture capture;
    EXPECT_EQ(GetPathSize(ioPath(path("tree").toUtf8().constData())), 1010);
    std::vector<std::string> lines = ErrorLines(capture);
    // The order in which a folder lists its entries is up to the file system, so the lines are
    // sorted before they are compared.
    std::sort(lines.begin(), lines.end());
    const std::string prefix = "Erorr get size for: " + path("tree/").toStdString();
    EXPECT_EQ(lines,
        (std::vector<std::string>{prefix + "dangling", prefix + "loop a", prefix + "loop b", prefix + "to folder"}));

    // The same holds when the path asked for is itself a link to a file.
    EXPECT_EQ(GetPathSize(ioPath(path("tree/to file").toUtf8().constData())), 1000);
}

// A named pipe has no size to add. Opening one for reading would wait for a writer, so a walk that
// opened every entry could hang here.
TEST_F(FileUtilsTest, SizeOfOtherKindsOfEntriesIsZero)
{
    ASSERT_TRUE(WriteFile(path("tree/ten.bin"), 10));
    ASSERT_EQ(::mkfifo(Native(path("tree/pipe")).constData(), 0600), 0);

    LogCapture capture;
    EXPECT_EQ(GetPathSize(ioPath(path("tree").toUtf8().constData())), 10);
    EXPECT_EQ(ErrorLines(capture), std::vector<std::string>{"Erorr get size for: " + path("tree/pipe").toStdString()});
}

// Asks for the file directly and then for its folder, because the listing has to pass the odd name
// on unchanged as well.
TEST_F(FileUtilsTest, SizeCountsNamesThatAreNotUtf8)
{
    const ForeignNameFile file(path("tree"), 9);
    ASSERT_TRUE(file.created());

    LogCapture capture;
    EXPECT_EQ(GetPathSize(file.path()), 9);
    EXPECT_EQ(GetPathSize(ioPath(Native(path("tree")).constData())), 9);
    EXPECT_TRUE(ErrorLines(capture).empty());
}

TEST_F(FileUtilsTest, SizeOfAnUnreadableFolderIsZero)
{
    SKIP_AS_ROOT();
    ASSERT_TRUE(WriteFile(path("tree/ten.bin"), 10));
    ASSERT_TRUE(WriteFile(path("tree/closed/hidden.bin"), 50));
    // Without any rights the folder cannot be opened, so its 50 bytes are missing from the sum and
    // a single line names the folder, not the file in it.
    ASSERT_EQ(::chmod(Native(path("tree/closed")).constData(), 0), 0);

    LogCapture capture;
    EXPECT_EQ(GetPathSize(ioPath(path("tree").toUtf8().constData())), 10);
    EXPECT_EQ(
        ErrorLines(capture), std::vector<std::string>{"Erorr get size for: " + path("tree/closed").toStdString()});
    ::chmod(Native(path("tree/closed")).constData(), 0755);
}

// A chain of folders, every `fileEvery`th holding a file of one byte, as deep as asked:
// deeper than the system's limit on the length of a path, or than the descriptors a
// process may hold. Built relative to one open folder at a time, since neither whole
// paths nor a descriptor per level can be used; removed with rm, which takes any depth.
class DeepTree
{
public:
    // Goes down one level at a time, with names of `nameLength` characters. If a folder cannot be
    // made or opened, `folder` becomes negative and the loop ends early, so tests check levels()
    // or files() before they rely on the tree.
    DeepTree(const QString& root, int levels, int nameLength, int fileEvery = 1)
        : m_root(root), m_name(std::size_t(nameLength), 'd')
    {
        ::mkdir(Native(root).constData(), 0755);
        int folder = ::open(Native(root).constData(), O_RDONLY | O_DIRECTORY);
        std::size_t pathLength = std::size_t(Native(root).size());
        for (int level = 1; level <= levels && folder >= 0; ++level) {
            ::mkdirat(folder, m_name.c_str(), 0755);
            // Opened through its parent by its short name, which works at any depth. The parent is
            // closed right after, so one descriptor is carried from level to level.
            const int next = ::openat(folder, m_name.c_str(), O_RDONLY | O_DIRECTORY);
            ::close(folder);
            folder = next;
            m_levels += folder >= 0 ? 1 : 0;
            pathLength += 1 + m_name.size();
            // With `fileEvery` at 100, levels 100, 200 and so on get a file; with 1 each level
            // does.
            if (folder >= 0 && level % fileEvery == 0) {
                const int file = ::openat(folder, "f", O_WRONLY | O_CREAT, 0644);
                if (file >= 0 && ::write(file, "x", 1) == 1)
                    ++m_files;
                ::close(file);
            }
        }
        ::close(folder);
        // The two extra characters are the "/f" of a file in the deepest folder.
        m_longestPath = pathLength + 2;
    }
    ~DeepTree()
    {
        // In most tests the tree has already been removed by the code under test, and nothing is
        // left to do.
        if (QFileInfo::exists(m_root))
            QProcess::execute("rm", {"-rf", "--", m_root});
    }
    DeepTree(const DeepTree&) = delete;
    DeepTree& operator=(const DeepTree&) = delete;

    int levels() const { return m_levels; }
    int files() const { return m_files; }
    std::size_t longestPath() const { return m_longestPath; }

private:
    const QString m_root;
    const std::string m_name;
    int m_levels = 0;
    int m_files = 0;
    std::size_t m_longestPath = 0;
};

TEST_F(FileUtilsTest, SizeOfATreeDeeperThanThePathLimitIsCountedWhole)
{
    // 24 levels of 201 characters, slash included, make 4824, above PATH_MAX. The assertions make
    // sure that the tree was built in full and really passes the limit.
    const DeepTree tree(path("deep"), 24, 200);
    ASSERT_EQ(tree.files(), 24);
    ASSERT_GT(tree.longestPath(), std::size_t(PATH_MAX));

    LogCapture capture;
    EXPECT_EQ(GetPathSize(ioPath(path("deep").toUtf8().constData())), 24);
    EXPECT_TRUE(ErrorLines(capture).empty());
}

// ---------------------------------------------------------------------------------------
// RemoveDir and RemoveFile

class RemoveDirTest : public FileUtilsTest
{
protected:
    // Three files of one byte each and an empty folder. MountInside builds on this tree and counts
    // those three bytes.
    void SetUp() override
    {
        ASSERT_TRUE(WriteFile(path("tree/a.txt"), 1));
        ASSERT_TRUE(WriteFile(path("tree/.hidden"), 1));
        ASSERT_TRUE(WriteFile(path("tree/sub/deeper/b.txt"), 1));
        ASSERT_TRUE(QDir().mkpath(path("tree/empty")));
    }
};

// The second argument is the age in days from which entries are removed, 0 meaning whatever is
// there. The third tells whether the folder itself goes too.
TEST_F(RemoveDirTest, DaysZeroRemovesEverythingAndKeepsTheFolder)
{
    RemoveDir(path("tree"), 0, false);
    EXPECT_TRUE(QFileInfo(path("tree")).isDir());
    EXPECT_EQ(treeListing(path("tree")), QStringList());
}

TEST_F(RemoveDirTest, RemoveSelfRemovesTheEmptiedFolder)
{
    RemoveDir(path("tree"), 0, true);
    EXPECT_FALSE(QFileInfo::exists(path("tree")));
}

TEST_F(RemoveDirTest, KeepsWhatIsRecent)
{
    // Freshly written entries count as recent; those in the list below are then set back by 10
    // days.
    ASSERT_TRUE(WriteFile(path("tree/recent.txt"), 1));
    ASSERT_TRUE(WriteFile(path("tree/recent folder/old.txt"), 1));
    ASSERT_TRUE(WriteFile(path("tree/old folder/old.txt"), 1));
    ASSERT_TRUE(WriteFile(path("tree/old folder/recent.txt"), 1));
    ASSERT_TRUE(WriteFile(path("tree/old emptied folder/old.txt"), 1));
    // Files first: changing a folder's content changes its own time.
    for (const char* old : {"tree/a.txt", "tree/.hidden", "tree/sub/deeper/b.txt", "tree/recent folder/old.txt",
             "tree/old folder/old.txt", "tree/old emptied folder/old.txt", "tree/sub/deeper", "tree/sub", "tree/empty",
             "tree/old folder", "tree/old emptied folder"})
        ASSERT_TRUE(SetAge(path(old), 10)) << old;

    // With a limit of 5 days, a recent folder is kept with its old file. An old folder is entered:
    // it stays if something recent remains in it and goes if it was emptied, although emptying it
    // has just renewed its time. The tree itself stays despite the last argument, as it is not
    // empty.
    RemoveDir(path("tree"), 5, true);
    EXPECT_EQ(treeListing(path("tree")),
        (QStringList{"old folder", "old folder/recent.txt", "recent folder", "recent folder/old.txt", "recent.txt"}));
}

TEST_F(RemoveDirTest, NeverFollowsSymbolicLinks)
{
    ASSERT_TRUE(WriteFile(path("outside/keep.txt"), 1));
    ASSERT_TRUE(WriteFile(path("outside/sub/keep too.txt"), 1));
    // The links are put on two levels and lead to a folder, to a file and to nothing. The links
    // have to go with the tree, while their targets stay.
    ASSERT_TRUE(MakeLink(path("outside"), path("tree/to folder")));
    ASSERT_TRUE(MakeLink(path("outside/keep.txt"), path("tree/sub/to file")));
    ASSERT_TRUE(MakeLink(path("nowhere"), path("tree/dangling")));

    RemoveDir(path("tree"), 0, true);
    EXPECT_FALSE(QFileInfo::exists(path("tree")));
    EXPECT_EQ(treeListing(path("outside")), (QStringList{"keep.txt", "sub", "sub/keep too.txt"}));
}

// Asked to remove a missing folder, it creates nothing and does not fail. A path that names a file
// is left alone, even with the last argument set.
TEST_F(RemoveDirTest, LeavesAMissingFolderOrAFileAlone)
{
    RemoveDir(path("missing"), 0, true);
    EXPECT_FALSE(QFileInfo::exists(path("missing")));
    RemoveDir(path("tree/a.txt"), 0, true);
    EXPECT_TRUE(QFileInfo(path("tree/a.txt")).isFile());
}

// If the walk lost the odd name, the file would remain, and with it "sub" and "tree", which can be
// removed only when empty.
TEST_F(RemoveDirTest, PrunesNamesThatAreNotUtf8)
{
    const ForeignNameFile file(path("tree/sub"), 1);
    ASSERT_TRUE(file.created());
    RemoveDir(path("tree"), 0, true);
    EXPECT_FALSE(file.exists());
    EXPECT_FALSE(QFileInfo::exists(path("tree")));
}

// Whole paths are too long for the system here, so the entries must be removed relative to an open
// folder.
TEST_F(RemoveDirTest, PrunesATreeDeeperThanThePathLimit)
{
    const DeepTree tree(path("tree/deep"), 24, 200);
    ASSERT_EQ(tree.files(), 24);
    RemoveDir(path("tree"), 0, true);
    EXPECT_FALSE(QFileInfo::exists(path("tree")));
}

// What GetPathSize and then RemoveDir(path, 0, true) did with a tree in a child process
// that may hold 64 descriptors at most: the size, the ERROR lines written while measuring,
// and whether the tree was still there afterwards. Nothing if the child crashed.
struct DeepWalk
{
    long long size = -1;
    int errorLines = -1;
    bool remained = true;
};

// The limit applies to the whole process, so it is set in a forked child and the rest of the suite
// keeps its descriptors. The results come back as JSON.
std::optional<DeepWalk> MeasureAndRemoveWithFewDescriptors(const QString& root)
{
    constexpr int descriptors = 64;
    const std::optional<QByteArray> report = ZQtUtilTest::RunInForkedChild([&] {
        const rlimit limit{descriptors, descriptors};
        // The child inherits what the parent had open. If more than 32 descriptors are in use, or
        // the limit cannot be set, the report stays empty, so a walk is not judged under the wrong
        // conditions.
        if (QDir("/proc/self/fd").entryList(QDir::Files | QDir::System).size() > descriptors / 2
            || ::setrlimit(RLIMIT_NOFILE, &limit) != 0)
            return QByteArray();
        const LogCapture capture;
        const long long size = GetPathSize(ioPath(root.toUtf8().constData()));
        const int errorLines = int(ErrorLines(capture).size());
        RemoveDir(root, 0, true);
        // JSON numbers are doubles, which hold whole numbers exactly up to 2^53, far above the
        // sizes measured here.
        return QJsonDocument(
            QJsonObject{{"size", double(size)}, {"errors", errorLines}, {"remained", QFileInfo::exists(root)}})
            .toJson();
    });
    // No report and an empty one both end as an object without "size", which gives an empty
    // result.
    const QJsonObject object = QJsonDocument::fromJson(report.value_or(QByteArray())).object();
    if (!object.contains("size"))
        return std::nullopt;
    return DeepWalk{
        qint64(object.value("size").toDouble()), object.value("errors").toInt(), object.value("remained").toBool()};
}

// Returns nothing because ASSERT_TRUE needs a function without a result. It must run while the
// tree still stands, since the walk removes it.
void ExpectMeasuredAndRemovedWhole(const QString& root, const DeepTree& tree)
{
    const std::optional<DeepWalk> walk = MeasureAndRemoveWithFewDescriptors(root);
    ASSERT_TRUE(walk) << "the child crashed";
    EXPECT_EQ(walk->size, tree.files()) << "one byte in each file";
    EXPECT_EQ(walk->errorLines, 0);
    EXPECT_FALSE(walk->remained);
}

// 1500 levels against 64 descriptors: a walk that kept each folder open on its way down would run
// out. With names of one character the levels add 3000 characters to the path, so in a short
// temporary folder the path limit plays no part.
TEST_F(FileUtilsTest, TreeDeeperThanTheDescriptorLimitIsMeasuredAndRemovedWhole)
{
    const DeepTree tree(path("deep"), 1500, 1);
    ASSERT_EQ(tree.files(), 1500);
    ExpectMeasuredAndRemovedWhole(path("deep"), tree);
}

TEST_F(FileUtilsTest, TreeOfAHundredThousandLevelsIsMeasuredAndRemovedWhole)
{
    // On a volume of its own, which takes the tree away with it whatever happens.
    MOUNT_OR_SKIP(m_mounts.tmpfs(path("volume"), "size=64m"));
    // A file at each hundredth level makes 1000 files in 100000 folders. A walk that called itself
    // for each level would need as many nested calls on the stack.
    const DeepTree tree(path("volume/deep"), 100000, 1, 100);
    ASSERT_EQ(tree.levels(), 100000);
    ASSERT_EQ(tree.files(), 1000);
    ExpectMeasuredAndRemovedWhole(path("volume/deep"), tree);
}

// Another volume inside the tree: a file system mounted there, or a folder of the same
// volume bound there.
struct MountCase
{
    const char* name;
    bool bind;
    friend void PrintTo(const MountCase& row, std::ostream* os) { *os << row.name; }
};

class MountInside : public RemoveDirTest, public ::testing::WithParamInterface<MountCase>
{
protected:
    // The base class comes first, because the mount point lies inside its tree. A skip here ends
    // SetUp(), and GoogleTest then leaves the test body out.
    void SetUp() override
    {
        RemoveDirTest::SetUp();
        const QString mounted = path("tree/sub/mounted");
        if (GetParam().bind) {
            ASSERT_TRUE(QDir().mkpath(path("elsewhere")));
            MOUNT_OR_SKIP(m_mounts.bind(path("elsewhere"), mounted));
        } else {
            MOUNT_OR_SKIP(m_mounts.tmpfs(mounted, "size=1m"));
        }
        // Written after mounting, so the files lie on the mounted side; in the bind case they are
        // really in "elsewhere".
        ASSERT_TRUE(WriteFile(mounted + "/precious.bin", 100));
        ASSERT_TRUE(WriteFile(mounted + "/deeper/precious too.bin", 20));
    }
};

// Everything beside the mount point is pruned; "sub" and "tree" stay because they are not empty. A
// bind mount of the same volume has the tree's own device number, so comparing device numbers
// alone would not notice it.
TEST_P(MountInside, PruningLeavesTheMountPointWithOneLogLine)
{
    LogCapture capture;
    RemoveDir(path("tree"), 0, true);
    EXPECT_EQ(treeListing(path("tree")),
        (QStringList{"sub", "sub/mounted", "sub/mounted/deeper", "sub/mounted/deeper/precious too.bin",
            "sub/mounted/precious.bin"}));
    EXPECT_EQ(ErrorLines(capture),
        std::vector<std::string>{"Mount point is not entered: " + path("tree/sub/mounted").toStdString()});
}

// 3 + 100 + 20 = 123. Measuring goes into the mounted volume, unlike pruning, which stops at it.
TEST_P(MountInside, SizeCountsWhatIsMountedInside)
{
    // As du does; the tree's own three files have a byte each.
    EXPECT_EQ(GetPathSize(ioPath(path("tree").toUtf8().constData())), 123);
}

INSTANTIATE_TEST_SUITE_P(FileUtils, MountInside,
    ::testing::Values(MountCase{"Tmpfs", false}, MountCase{"BindMountOfTheSameVolume", true}),
    [](const ::testing::TestParamInfo<MountCase>& info) { return std::string(info.param.name); });

// `relative` names an entry of the tree RemoveDirTest builds, `removed` the answer expected for
// it.
struct RemoveFileCase
{
    const char* name;
    const char* relative;
    bool removed;

    friend void PrintTo(const RemoveFileCase& row, std::ostream* os) { *os << row.name; }
};

class RemoveFileTest : public RemoveDirTest, public ::testing::WithParamInterface<RemoveFileCase>
{
};

TEST_P(RemoveFileTest, RemovesOnlyWhatCanGoAlone)
{
    const QString target = path(GetParam().relative);
    const bool existed = QFileInfo::exists(target);
    EXPECT_EQ(RemoveFile(ioPath(target.toUtf8().constData())), GetParam().removed);
    // An entry is there afterwards only if it was there before and the removal was refused. For
    // "tree/missing" that gives false on both sides, so the refusal has not created anything.
    EXPECT_EQ(QFileInfo::exists(target), existed && !GetParam().removed);
}

INSTANTIATE_TEST_SUITE_P(FileUtils, RemoveFileTest,
    ::testing::Values(RemoveFileCase{"File", "tree/a.txt", true}, RemoveFileCase{"HiddenFile", "tree/.hidden", true},
        RemoveFileCase{"EmptyFolder", "tree/empty", true}, RemoveFileCase{"FolderWithContent", "tree/sub", false},
        RemoveFileCase{"Missing", "tree/missing", false}),
    [](const ::testing::TestParamInfo<RemoveFileCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------
// Entries that change between a folder's listing and the visit of one of its entries

// Runs an action once, at the moment the library is about to open (or read the status
// of) the entry `name` of a folder it holds open: after the listing named the entry,
// before the library looks at it. The calls are caught by openat() and fstatat() below,
// which the library's references resolve to ahead of the C library's.
class EntryHook
{
public:
    // Which of the two caught calls sets the action off: openat() or fstatat().
    enum class Call { Open, Status };

    EntryHook(Call call, const char* name, std::function<void()> action)
        : m_call(call), m_name(name), m_action(std::move(action))
    {
        // Just one hook can be armed at a time, since a second one would take the place of the
        // first. Arming comes last, when the members are ready for use.
        s_armed = this;
    }
    // Disarms in case the action never ran, so that no later call reaches a destroyed hook.
    ~EntryHook() { s_armed = nullptr; }
    EntryHook(const EntryHook&) = delete;
    EntryHook& operator=(const EntryHook&) = delete;

    // Tests check this, because a hook whose call never came would leave the tree unchanged and
    // prove nothing.
    bool fired() const { return m_fired; }

    // Called ahead of each caught call. Calls relative to the current folder (AT_FDCWD) are let
    // through: they do not come from a walk that holds a folder open. `name` has to match the
    // entry's bare name, not its path.
    static void before(Call call, int folder, const char* name)
    {
        EntryHook* hook = s_armed;
        if (!hook || folder == AT_FDCWD || call != hook->m_call || hook->m_name != name)
            return;
        s_armed = nullptr; // the action's own calls pass untouched
        hook->m_fired = true;
        hook->m_action();
    }

private:
    static EntryHook* s_armed;
    const Call m_call;
    const std::string m_name;
    const std::function<void()> m_action;
    bool m_fired = false;
};

EntryHook* EntryHook::s_armed = nullptr;

} // namespace

// Exported with default visibility, so that references from the library can find it even where
// symbols are hidden by default. It runs the hook first and then passes the call on with the same
// arguments.
extern "C" __attribute__((visibility("default"))) int openat(int folder, const char* name, int flags, ...)
{
    mode_t mode = 0;
    // The caller passes a mode only with these flags, and reading an argument that was not passed
    // is undefined. O_TMPFILE shares a bit with O_DIRECTORY, so it is compared as a whole;
    // otherwise each opening of a folder would seem to bring a mode.
    if ((flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list arguments;
        va_start(arguments, flags);
        mode = va_arg(arguments, mode_t);
        va_end(arguments);
    }
    EntryHook::before(EntryHook::Call::Open, folder, name);
    using Real = int (*)(int, const char*, int, ...);
    // RTLD_NEXT looks for the next definition after this one, which is the C library's. Calling
    // openat() by name would end up here again. The static keeps the result of the first lookup.
    static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "openat"));
    return real(folder, name, flags, mode);
}

extern "C" __attribute__((visibility("default"))) int fstatat(
    int folder, const char* name, struct stat* info, int flags)
{
    // Comes before the real call, so that the status read below is already that of the changed
    // tree.
    EntryHook::before(EntryHook::Call::Status, folder, name);
    using Real = int (*)(int, const char*, struct stat*, int);
    static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "fstatat"));
    return real(folder, name, info, flags);
}

namespace {

// The tree of the cases below: 15 bytes beside the folder "sub" (50 bytes), and 1000
// bytes outside it that a link must never lead to.
class ChangingTree : public FileUtilsTest
{
protected:
    // "outside" has a folder "sub" of its own and 1001 bytes in all, so a walk that followed the
    // link would show in the size or in the listing.
    void SetUp() override
    {
        ASSERT_TRUE(WriteFile(path("tree/ten.bin"), 10));
        ASSERT_TRUE(WriteFile(path("tree/sub/fifty.bin"), 50));
        ASSERT_TRUE(WriteFile(path("tree/sub/deeper/none.bin"), 0));
        ASSERT_TRUE(WriteFile(path("tree/five.bin"), 5));
        ASSERT_TRUE(WriteFile(path("outside/precious.bin"), 1000));
        ASSERT_TRUE(WriteFile(path("outside/sub/precious too.bin"), 1));
    }

    std::function<void()> removal(const QString& relative)
    {
        // Captures the relative path by value, because the action runs later, from within the
        // library's call. `this` stays valid, as the hook is local to the test body.
        return [this, relative] {
            if (QFileInfo(path(relative)).isDir())
                QDir(path(relative)).removeRecursively();
            else
                QFile::remove(path(relative));
        };
    }
    // The folder moved away and a link to "outside" put in its place.
    std::function<void()> swapForLink(const QString& relative)
    {
        return [this, relative] {
            // The folder is moved out of the tree whole, so neither its name nor its content is
            // found below "tree" afterwards except through the link.
            QDir().rename(path(relative), path("moved away"));
            MakeLink(path("outside"), path(relative));
        };
    }

    ioPath tree() const { return ioPath(path("tree").toUtf8().constData()); }
    std::string logged(const char* relative) const { return "Erorr get size for: " + path(relative).toStdString(); }
};

// A change made at the moment GetPathSize opens or looks at one entry of the tree.
struct ChangingSizeCase
{
    // `entry` is the bare name the hook waits for; `changed` is the path, relative to the test's
    // folder, that is altered at that moment and then named in the log.
    const char* name;
    EntryHook::Call call;
    const char* entry;
    bool swapForLink; // else the entry is removed
    const char* changed;
    long long size;
    friend void PrintTo(const ChangingSizeCase& row, std::ostream* os) { *os << row.name; }
};

class ChangingTreeSize : public ChangingTree, public ::testing::WithParamInterface<ChangingSizeCase>
{
};

// The full tree has 10 + 50 + 5 = 65 bytes. Without "sub" 15 remain, without "ten.bin" 55. The
// other entries must still be counted after the change.
TEST_P(ChangingTreeSize, CountsTheChangedEntryAsZeroWithOneLogLine)
{
    const ChangingSizeCase& row = GetParam();
    const EntryHook hook(row.call, row.entry, row.swapForLink ? swapForLink(row.changed) : removal(row.changed));
    LogCapture capture;
    EXPECT_EQ(GetPathSize(tree()), row.size);
    EXPECT_TRUE(hook.fired());
    EXPECT_EQ(ErrorLines(capture), std::vector<std::string>{logged(row.changed)});
}

INSTANTIATE_TEST_SUITE_P(FileUtils, ChangingTreeSize,
    ::testing::Values(
        ChangingSizeCase{"FolderVanishesBeforeItIsEntered", EntryHook::Call::Open, "sub", false, "tree/sub", 15},
        ChangingSizeCase{
            "FileVanishesBeforeItIsMeasured", EntryHook::Call::Status, "ten.bin", false, "tree/ten.bin", 55},
        // Never followed: the 1001 bytes outside do not count.
        ChangingSizeCase{"FolderSwappedForALink", EntryHook::Call::Open, "sub", true, "tree/sub", 15}),
    [](const ::testing::TestParamInfo<ChangingSizeCase>& info) { return std::string(info.param.name); });

// The folder is gone when the walk tries to open it. That must not stop the pruning, or "tree"
// would not be empty and would stay.
TEST_F(ChangingTree, PruningGoesOnPastAFolderThatVanishes)
{
    const EntryHook hook(EntryHook::Call::Open, "sub", removal("tree/sub"));
    RemoveDir(path("tree"), 0, true);
    EXPECT_TRUE(hook.fired());
    EXPECT_FALSE(QFileInfo::exists(path("tree")));
}

TEST_F(ChangingTree, PruningGoesOnPastAFileThatVanishes)
{
    const EntryHook hook(EntryHook::Call::Status, "ten.bin", removal("tree/ten.bin"));
    RemoveDir(path("tree"), 0, true);
    EXPECT_TRUE(hook.fired());
    EXPECT_FALSE(QFileInfo::exists(path("tree")));
}

// The entry was listed as a folder but is a link by the time it is opened. Following it would
// delete the files in "outside".
TEST_F(ChangingTree, PruningNeverEntersAFolderSwappedForALink)
{
    const EntryHook hook(EntryHook::Call::Open, "sub", swapForLink("tree/sub"));
    RemoveDir(path("tree"), 0, true);
    EXPECT_TRUE(hook.fired());
    EXPECT_EQ(treeListing(path("outside")), (QStringList{"precious.bin", "sub", "sub/precious too.bin"}));
    // The link stays: it is no folder the pruning may remove, and it was listed as one.
    EXPECT_EQ(treeListing(path("tree")), QStringList{"sub"});
    EXPECT_TRUE(QFileInfo(path("tree/sub")).isSymLink());
}

TEST_F(FileUtilsTest, PruningADeepTreeNeverGoesUpIntoAFolderItDidNotComeFrom)
{
    // Deep enough that l1 is closed while l12 is opened; l1 holds siblings on both sides of
    // l2 (the listing's order is the file system's), and "outside" the same names, where a
    // walk going up from l2 once it was moved there would arrive.
    for (int i = 0; i < 50; ++i) {
        // Made halfway through, so that files created before and after "l2" lie beside it.
        if (i == 25) {
            ASSERT_TRUE(QDir().mkpath(path("tree/l1/l2/l3/l4/l5/l6/l7/l8/l9/l10/l11/l12/l13")));
        }
        ASSERT_TRUE(WriteFile(path("tree/l1/s%1").arg(i), 1));
        ASSERT_TRUE(WriteFile(path("outside/s%1").arg(i), 1));
    }
    // Moves "l2" away while the walk is far below it. From then on ".." in "l2" leads to
    // "outside", where files s0 to s49 carry the same names as those in "l1".
    const EntryHook hook(
        EntryHook::Call::Open, "l12", [this] { ASSERT_TRUE(QDir().rename(path("tree/l1/l2"), path("outside/l2"))); });
    RemoveDir(path("tree"), 0, true);
    EXPECT_TRUE(hook.fired());
    // All 50 must survive; a walk that trusted ".." without checking where it arrived would have
    // removed them.
    for (int i = 0; i < 50; ++i)
        EXPECT_TRUE(QFileInfo::exists(path("outside/s%1").arg(i))) << i;
}

// ---------------------------------------------------------------------------------------
// Full volumes and paths longer than the system takes

TEST_F(FileUtilsTest, ValidationOnAFullVolumeRemovesWhatItsProbeMade)
{
    // One inode left: the probe can make "new" but not "new/deeper".
    const QString full = path("full");
    MOUNT_OR_SKIP(m_mounts.tmpfs(full, "size=64k,nr_inodes=8"));
    int files = 0;
    while (files < 100 && WriteFile(Native(full + QString("/filler%1").arg(files)), 0))
        ++files;
    ASSERT_LT(files, 100) << "the volume never filled up";
    // Frees exactly the one inode that the probe for "new" will use.
    ASSERT_TRUE(QFile::remove(full + "/filler0"));
    const QStringList before = treeListing(full);

    // The probe fails at the second folder and has to give back the first.
    EXPECT_EQ(IsThisPathValid(full + "/new/deeper"), PathValidationState::NotAvailable);
    EXPECT_EQ(treeListing(full), before);
    // Works with the single free inode, which also shows that the failed probe before it has
    // released it.
    EXPECT_EQ(IsThisPathValid(full + "/new"), PathValidationState::Valid);
    EXPECT_EQ(treeListing(full), before);
}

TEST_F(FileUtilsTest, PruningEmptiesAFullVolume)
{
    const QString full = path("full");
    MOUNT_OR_SKIP(m_mounts.tmpfs(full, "size=64k"));
    ASSERT_TRUE(QDir().mkpath(full + "/sub"));
    int files = 0;
    // With 4096 bytes each, sixteen files fill the 64 kilobytes. The attempt that fails may leave
    // an empty file behind, which adds nothing to the size checked below.
    while (files < 1000 && WriteFile(Native(full + QString("/sub/filler%1").arg(files)), 4096))
        ++files;
    ASSERT_LT(files, 1000) << "the volume never filled up";
    EXPECT_EQ(GetAvailableDiskSpace(ioPath(full.toUtf8().constData())), 0);
    EXPECT_EQ(GetPathSize(ioPath(full.toUtf8().constData())), 4096LL * files);

    RemoveDir(full, 0, false);
    EXPECT_EQ(treeListing(full), QStringList());
    // All space is free again, so no removed file is still held open.
    EXPECT_EQ(GetAvailableDiskSpace(ioPath(full.toUtf8().constData())), 64 * 1024);
}

// "/n" repeated PATH_MAX times gives 8192 characters of one-letter names, so the total length is
// the only obstacle. Each helper has to answer with its ordinary failure value.
TEST_F(FileUtilsTest, PathsLongerThanTheSystemTakesFailCleanly)
{
    const QString tooLong = m_root.path() + QString("/n").repeated(PATH_MAX);
    const ioPath asPath(tooLong.toUtf8().constData());
    LogCapture capture;
    EXPECT_EQ(IsThisPathValid(tooLong), PathValidationState::NotAvailable);
    EXPECT_FALSE(TryCreateTmpFile(tooLong));
    EXPECT_FALSE(CanCreateFileIn(tooLong));
    EXPECT_FALSE(CanReadFileIn(tooLong));
    EXPECT_EQ(GetPathSize(asPath), 0);
    EXPECT_EQ(GetAvailableDiskSpace(asPath), -1);
    RemoveDir(tooLong, 0, true);
    EXPECT_FALSE(RemoveFile(asPath));
    EXPECT_FALSE(ExploreSingleFile(tooLong));
    // One line from the size and one from the disk space; the other calls fail without an ERROR
    // line.
    EXPECT_EQ(ErrorLines(capture).size(), 2u);
    EXPECT_EQ(treeListing(m_root.path()), QStringList());
}

// ---------------------------------------------------------------------------------------
// GetStandardPath

TEST_F(FileUtilsTest, StandardPathReplacesALinkByItsTarget)
{
    ASSERT_TRUE(QDir().mkpath(path("real videos")));
    ASSERT_TRUE(MakeLink(path("real videos"), path("videos")));
    ASSERT_TRUE(QDir().mkpath(path("config")));
    QFile userDirs(path("config/user-dirs.dirs"));
    ASSERT_TRUE(userDirs.open(QIODevice::WriteOnly));
    // Qt reads the video folder from this file in the configuration folder. The link is entered
    // there, so that the test sees it replaced by its target.
    userDirs.write("XDG_VIDEOS_DIR=\"" + path("videos").toUtf8() + "\"\n");
    // Closed before the query, so that the buffered line is on disk when Qt reads the file.
    userDirs.close();
    const ZQtUtilTest::ScopedEnvironmentVariable config("XDG_CONFIG_HOME", Native(path("config")));

    EXPECT_EQ(GetStandardPath(QStandardPaths::MoviesLocation), path("real videos"));
    // The library's name is appended to the resolved folder, not to the link.
    EXPECT_EQ(GetZelvanLibraryPath("Library"), path("real videos/Library"));
}

TEST(FileUtils, StandardPathWithoutACandidateFallsBackToTheDocumentsFolder)
{
    // A location Qt does not know (within the range of the enumeration's values) has one
    // empty candidate.
    const auto unknown = static_cast<QStandardPaths::StandardLocation>(31);
    // Checks the assumption about Qt first, so that a change there shows as such and not as a
    // fault of the fallback.
    ASSERT_EQ(QStandardPaths::standardLocations(unknown), QStringList{QString()});
    EXPECT_EQ(GetStandardPath(unknown), QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation).first());
}

// ---------------------------------------------------------------------------------------
// GetAvailableDiskSpace

TEST_F(FileUtilsTest, DiskSpaceIsWhatTheCallerMayStillWrite)
{
    const QString volume = path("volume");
    MOUNT_OR_SKIP(m_mounts.tmpfs(volume, "size=1m"));
    const ioPath folder(volume.toUtf8().constData());
    // A fresh tmpfs of one megabyte has all of its 1048576 bytes free; after a file of 256 KiB,
    // 768 KiB remain. The question may name the folder or a file in it.
    EXPECT_EQ(GetAvailableDiskSpace(folder), 1024 * 1024);

    ASSERT_TRUE(WriteFile(volume + "/quarter.bin", 256 * 1024));
    EXPECT_EQ(GetAvailableDiskSpace(folder), 768 * 1024);
    EXPECT_EQ(GetAvailableDiskSpace(ioPath((volume + "/quarter.bin").toUtf8().constData())), 768 * 1024);
    // A file that does not exist yet is measured through its folder too.
    EXPECT_EQ(GetAvailableDiskSpace(ioPath((volume + "/planned.bin").toUtf8().constData())), 768 * 1024);
}

// Blocks reserved for the superuser are no space for the caller (on tmpfs there are none).
TEST_F(FileUtilsTest, DiskSpaceLeavesOutTheBlocksReservedForTheSuperuser)
{
    const QString image = path("ext4.img");
    QFile file(image);
    // 32 << 20 is 32 MiB. Resizing gives the image its length without writing the data.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(32 << 20));
    file.close();
    // "-m 5" reserves five percent of the blocks; "-F" is needed because the target is an ordinary
    // file and not a device.
    ASSERT_EQ(QProcess::execute("mkfs.ext4", {"-q", "-F", "-m", "5", image}), 0);
    const QString volume = path("volume");
    if (!m_mounts.loop(image, volume))
        GTEST_SKIP() << "mounting a loop device not permitted here";

    // What the system tells everyone: blocks available to ordinary users, free blocks, and
    // their size.
    QProcess stat;
    // Prints the blocks available to ordinary users, the free blocks and the block size, separated
    // by blanks, in the order in which they are read below.
    stat.start("stat", {"--file-system", "--format=%a %f %S", volume});
    ASSERT_TRUE(stat.waitForFinished(30000));
    const QList<QByteArray> figures = stat.readAllStandardOutput().trimmed().split(' ');
    ASSERT_EQ(figures.size(), 3);
    const long long available = figures[0].toLongLong();
    const long long blockSize = figures[2].toLongLong();
    // Where both figures are equal, the test could not tell which of them the function uses.
    ASSERT_GT(figures[1].toLongLong(), available) << "no blocks are reserved";
    EXPECT_EQ(GetAvailableDiskSpace(ioPath(volume.toUtf8().constData())), available * blockSize);
}

TEST_F(FileUtilsTest, DiskSpaceOfAnOrdinaryFolderIsKnown)
{
    LogCapture capture;
    EXPECT_GT(GetAvailableDiskSpace(ioPath(m_root.path().toUtf8().constData())), 0);
    EXPECT_TRUE(ErrorLines(capture).empty());
}

// Here the parent is missing as well, unlike the planned file above, so there is no folder to
// measure through. The 0x2 at the end matches ENOENT, the system's error number for a missing
// path.
TEST_F(FileUtilsTest, DiskSpaceOfAMissingFolderIsMinusOneWithOneLogLine)
{
    const QString missing = path("missing/sub");
    LogCapture capture;
    EXPECT_EQ(GetAvailableDiskSpace(ioPath(missing.toUtf8().constData())), -1);
    ASSERT_EQ(ErrorLines(capture),
        std::vector<std::string>{"Error GetAvailableDiskSpace for mountpoint: '" + missing.toStdString() + "' 0x2"});
    EXPECT_EQ(capture.records().front().path, "Util/Platforms/linux/FileUtils.cpp");
}

// ---------------------------------------------------------------------------------------
// Reveal in the file manager

class RevealTest : public FileUtilsTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(WriteFile(path("folder/first file.txt"), 1));
        ASSERT_TRUE(WriteFile(path("folder/second.txt"), 1));
    }

    std::unique_ptr<FakeDBusService> startFileManager(const QMap<QString, QString>& errors = {})
    {
        FakeDBusService::Options options = FakeDBusService::fileManager();
        options.errors = errors;
        auto fake = std::make_unique<FakeDBusService>(options);
        return fake->isReady() ? std::move(fake) : nullptr;
    }

    ioPath at(const QString& relative) const { return ioPath(path(relative).toUtf8().constData()); }
    // The form in which paths go over the bus, percent-encoded: the blank in "first file.txt"
    // becomes %20.
    QString uri(const QString& relative) const
    {
        return QUrl::fromLocalFile(path(relative)).toString(QUrl::FullyEncoded);
    }

    // Collects the addresses handed to the desktop, the way used when no file manager service
    // answers. Tests with a running service expect it to stay empty.
    ZQtUtilTest::OpenedUrls m_opened;
};

// Both methods of the file manager interface take a list of URIs and a startup identifier, which
// is expected to be empty.
QJsonArray ShowArguments(const QStringList& uris)
{
    return QJsonArray{QJsonArray::fromStringList(uris), QString()};
}

TEST_F(RevealTest, ShowsTheFolderWithItsItemsSelected)
{
    const auto fileManager = startFileManager();
    ASSERT_TRUE(fileManager);
    // Three ways to ask: a folder with items, a single file, and a file given as a string. All of
    // them end in ShowItems, with just the items in the list and not the folder.
    EXPECT_TRUE(ExploreFile(at("folder"), {at("folder/first file.txt"), at("folder/second.txt")}));
    EXPECT_TRUE(ExploreFile(at("folder/second.txt")));
    EXPECT_TRUE(ExploreSingleFile(path("folder/first file.txt")));

    const QList<FakeDBusService::Call> calls = fileManager->calls();
    ASSERT_EQ(calls.size(), 3);
    for (const FakeDBusService::Call& call : calls)
        EXPECT_EQ(call.member, "ShowItems");
    EXPECT_EQ(calls[0].arguments, ShowArguments({uri("folder/first file.txt"), uri("folder/second.txt")}));
    EXPECT_EQ(calls[1].arguments, ShowArguments({uri("folder/second.txt")}));
    EXPECT_EQ(calls[2].arguments, ShowArguments({uri("folder/first file.txt")}));
    EXPECT_TRUE(m_opened.urls.isEmpty());
}

// With no items to select, the folder itself is shown through ShowFolders.
TEST_F(RevealTest, ShowsAFolderAlone)
{
    const auto fileManager = startFileManager();
    ASSERT_TRUE(fileManager);
    EXPECT_TRUE(ExploreFile(at("folder"), {}));
    const QList<FakeDBusService::Call> calls = fileManager->calls();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].member, "ShowFolders");
    EXPECT_EQ(calls[0].arguments, ShowArguments({uri("folder")}));
}

TEST_F(RevealTest, MissingPathsShowNothing)
{
    const auto fileManager = startFileManager();
    ASSERT_TRUE(fileManager);
    // One missing item is enough to refuse the whole request, although the other one exists.
    EXPECT_FALSE(ExploreFile(at("folder"), {at("folder/second.txt"), at("folder/missing.txt")}));
    EXPECT_FALSE(ExploreSingleFile(path("folder/missing.txt")));
    EXPECT_FALSE(ExploreFile(at("missing"), {}));
    EXPECT_FALSE(ExploreFile(ioPath(), {}));
    // The paths are checked before anything is sent, so neither the service nor the desktop hears
    // of them.
    EXPECT_TRUE(fileManager->calls().isEmpty());
    EXPECT_TRUE(m_opened.urls.isEmpty());
}

ioPath Utf8Path(const QString& text)
{
    return ioPath(text.toUtf8().constData());
}

TEST_F(RevealTest, BackAndForwardSlashesAreAlike)
{
    // As code written for Windows joins paths (`folder + "\\" + name`), or writes them whole.
    const QString joined = m_root.path() + "\\folder";
    // Turns the slashes of the whole path round, the leading one included, while `joined` mixes
    // both kinds.
    const QString whole = QString(path("folder")).replace('/', '\\');
    struct Case
    {
        const char* form;
        std::function<bool()> reveal;
        const char* member;
        QString shown;
    };
    const std::vector<Case> cases = {
        {"ExploreSingleFile, name joined", [&] { return ExploreSingleFile(path("folder") + "\\second.txt"); },
            "ShowItems", uri("folder/second.txt")},
        {"ExploreFile(folder, items), joined",
            [&] { return ExploreFile(Utf8Path(joined), {Utf8Path(joined + "\\second.txt")}); }, "ShowItems",
            uri("folder/second.txt")},
        {"ExploreFile(folder, {}), joined", [&] { return ExploreFile(Utf8Path(joined), {}); }, "ShowFolders",
            uri("folder")},
        {"ExploreSingleFile, back slashes only", [&] { return ExploreSingleFile(whole + "\\second.txt"); }, "ShowItems",
            uri("folder/second.txt")},
        {"ExploreFile(file), back slashes only", [&] { return ExploreFile(Utf8Path(whole + "\\second.txt")); },
            "ShowItems", uri("folder/second.txt")},
        {"ExploreFile(folder, items), back slashes only",
            [&] { return ExploreFile(Utf8Path(whole), {Utf8Path(whole + "\\second.txt")}); }, "ShowItems",
            uri("folder/second.txt")},
        {"ExploreFile(folder, {}), back slashes only", [&] { return ExploreFile(Utf8Path(whole), {}); }, "ShowFolders",
            uri("folder")},
    };
    const auto fileManager = startFileManager();
    ASSERT_TRUE(fileManager);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        // The service keeps its calls from one case to the next, so each case compares with the
        // count before it and looks at the last call.
        const int before = fileManager->calls().size();
        EXPECT_TRUE(c.reveal());
        const QList<FakeDBusService::Call> calls = fileManager->calls();
        ASSERT_EQ(calls.size(), before + 1);
        EXPECT_EQ(calls.last().member, c.member);
        EXPECT_EQ(calls.last().arguments, ShowArguments({c.shown}));
    }
}

TEST_F(RevealTest, NamesThatAreNotUtf8KeepTheirBytes)
{
    const ForeignNameFile file(path("folder"), 1);
    ASSERT_TRUE(file.created());
    const auto fileManager = startFileManager();
    ASSERT_TRUE(fileManager);
    EXPECT_TRUE(ExploreFile(file.path()));
    const QList<FakeDBusService::Call> calls = fileManager->calls();
    ASSERT_EQ(calls.size(), 1);
    // The single byte appears as %E9. A detour through Unicode would have changed it, for example
    // to %C3%A9, and the file manager would look for another file.
    EXPECT_EQ(calls[0].arguments, ShowArguments({uri("folder") + "/caf%E9.bin"}));
}

// Both methods answer with a general failure. The count of two shows one call for each request:
// such an error leads neither to a second method nor to the desktop.
TEST_F(RevealTest, ARefusalIsFalse)
{
    const auto fileManager = startFileManager(
        {{"ShowItems", "org.freedesktop.DBus.Error.Failed"}, {"ShowFolders", "org.freedesktop.DBus.Error.Failed"}});
    ASSERT_TRUE(fileManager);
    EXPECT_FALSE(ExploreFile(at("folder/second.txt")));
    EXPECT_FALSE(ExploreFile(at("folder"), {}));
    EXPECT_EQ(fileManager->calls().size(), 2);
    EXPECT_TRUE(m_opened.urls.isEmpty());
}

TEST_F(RevealTest, AFileManagerThatCannotSelectStillOpensTheFolder)
{
    // Only this error means that the method does not exist. In that case the folder holding the
    // file is shown instead, and the request counts as fulfilled.
    const auto fileManager = startFileManager({{"ShowItems", "org.freedesktop.DBus.Error.UnknownMethod"}});
    ASSERT_TRUE(fileManager);
    EXPECT_TRUE(ExploreFile(at("folder/second.txt")));
    const QList<FakeDBusService::Call> calls = fileManager->calls();
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].member, "ShowItems");
    EXPECT_EQ(calls[1].member, "ShowFolders");
    EXPECT_EQ(calls[1].arguments, ShowArguments({uri("folder")}));
}

TEST_F(RevealTest, WithoutAFileManagerServiceTheDesktopOpensTheFolder)
{
    EXPECT_TRUE(ExploreFile(at("folder/second.txt")));
    EXPECT_TRUE(ExploreFile(at("folder"), {}));
    ASSERT_EQ(m_opened.urls.size(), 2);
    for (const QUrl& url : m_opened.urls)
        EXPECT_EQ(url.toLocalFile(), path("folder"));
}

} // namespace
