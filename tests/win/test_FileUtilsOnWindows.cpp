// Sizes, pruning, access probes, free space and path validation with Windows paths (drive
// letters, back and forward slashes), each checked against what the suite itself makes and
// reads through Win32.
#include <Util/FileUtils.h>

#include "helpers/UserSid.h"
#include "support/LogCapture.h"

#include "Util/Platforms/win/LongPath_p.h"

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>
#include <winioctl.h>

#include <cstddef>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace Zelvan;
using namespace Zelvan::Util;

namespace {

// Returns a temporary, so wide(x).c_str() is good only within the call it is passed to; a pointer
// kept past that statement would dangle.
std::wstring wide(const QString& text)
{
    return text.toStdWString();
}

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// The suite's own calls take every path in the extended-length form, which Windows takes
// at any length.
std::wstring longForm(const QString& path)
{
    return L"\\\\?\\" + wide(native(path));
}

bool exists(const QString& path)
{
    return GetFileAttributesW(longForm(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A file of `size` bytes written with WriteFile; its size as the system tells it.
long long writeFile(const QString& path, std::size_t size, DWORD attributes = FILE_ATTRIBUTE_NORMAL)
{
    const HANDLE file =
        CreateFileW(longForm(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, attributes, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE) << path.toStdString();
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    const std::vector<char> bytes(size, 'x');
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr));
    LARGE_INTEGER found{};
    EXPECT_TRUE(GetFileSizeEx(file, &found));
    CloseHandle(file);
    return found.QuadPart;
}

bool makeFolder(const QString& path)
{
    return CreateDirectoryW(longForm(path).c_str(), nullptr);
}

// A junction (a mount-point reparse point) at `link`, an empty folder made here, to `target`.
bool makeJunction(const QString& link, const QString& target)
{
    // CreateDirectoryW fails on an existing name, so `link` must not exist yet and its parent
    // must.
    if (!makeFolder(link))
        return false;
    // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder at all.
    // FILE_FLAG_OPEN_REPARSE_POINT opens the folder itself instead of following a link.
    const HANDLE folder = CreateFileW(wide(native(link)).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (folder == INVALID_HANDLE_VALUE)
        return false;
    const std::wstring substitute = L"\\??\\" + wide(native(target));
    const std::wstring print = wide(native(target));
    // Both names are stored with a closing zero each. For C:\out that is (10 + 1 + 6 + 1) * 2 = 36
    // bytes.
    const std::size_t pathBytes = (substitute.size() + 1 + print.size() + 1) * sizeof(wchar_t);
    // The mount-point reparse buffer: tag, lengths, then both names with their zeros.
    struct MountPointHeader
    {
        DWORD tag;
        WORD dataLength;
        WORD reserved;
        WORD substituteOffset;
        WORD substituteLength;
        WORD printOffset;
        WORD printLength;
    };
    // The buffer starts zeroed, so the two closing zeros are already in place and the copies below
    // leave them out. The header takes 16 bytes, which makes 52 bytes for C:\out.
    std::vector<char> buffer(sizeof(MountPointHeader) + pathBytes, 0);
    auto* header = reinterpret_cast<MountPointHeader*>(buffer.data());
    header->tag = IO_REPARSE_TAG_MOUNT_POINT;
    // Counts only what follows tag, dataLength and reserved: the four offset and length fields
    // plus the names, 8 + 36 = 44 bytes for C:\out.
    header->dataLength = WORD(4 * sizeof(WORD) + pathBytes);
    header->substituteOffset = 0;
    // Offsets and lengths are in bytes, offsets run from the start of the names, and lengths leave
    // out the zeros. For C:\out the substitute has length 20, and the print name has offset 22 and
    // length 12.
    header->substituteLength = WORD(substitute.size() * sizeof(wchar_t));
    header->printOffset = WORD((substitute.size() + 1) * sizeof(wchar_t));
    header->printLength = WORD(print.size() * sizeof(wchar_t));
    auto* names = reinterpret_cast<wchar_t*>(buffer.data() + sizeof(MountPointHeader));
    substitute.copy(names, substitute.size());
    print.copy(names + substitute.size() + 1, print.size());
    DWORD returned = 0;
    const bool made = DeviceIoControl(
        folder, FSCTL_SET_REPARSE_POINT, buffer.data(), DWORD(buffer.size()), nullptr, 0, &returned, nullptr);
    // FolderLinkInTree::SetUp reads GetLastError() after a false result, so a call added after
    // DeviceIoControl must not overwrite its error.
    CloseHandle(folder);
    return made;
}

// The folder named three ways: back slashes (the native form), forward slashes, and both.
std::vector<QString> spellings(const QString& path)
{
    // Only the last back slash is turned round: C:/a/b gives C:\a\b, C:/a/b and C:\a/b.
    QString mixed = native(path);
    const int last = mixed.lastIndexOf('\\');
    if (last > 0)
        mixed[last] = '/';
    return {native(path), QDir::fromNativeSeparators(path), mixed};
}

// Gives each test a fresh temporary folder, which QTemporaryDir deletes with the fixture. Tests
// name things relative to it through path(), so nothing carries over from one test to the next.
class FileUtilsOnWindows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so the tests can count on a
        // folder with a drive letter.
        ASSERT_TRUE(m_temp.isValid());
        // The temporary folder carries a drive letter: "C:/users/.../Temp/...".
        ASSERT_EQ(m_temp.path().mid(1, 2), ":/") << m_temp.path().toStdString();
    }

    QString path(const QString& name) const { return m_temp.filePath(name); }

    QTemporaryDir m_temp;
};

TEST_F(FileUtilsOnWindows, SizeOfATreeIsTheSumOfItsFilesHoweverItsPathIsWritten)
{
    ASSERT_TRUE(makeFolder(path("tree")));
    ASSERT_TRUE(makeFolder(path("tree/inner")));
    long long expected = writeFile(path("tree/a.bin"), 1000);
    expected += writeFile(path("tree/inner/b.bin"), 70000);
    const QString hidden = path("tree/inner/hidden.bin");
    expected += writeFile(hidden, 5);
    // A hidden file counts like the others; a walk that passed over it would come out 5 bytes
    // short.
    ASSERT_TRUE(SetFileAttributesW(wide(native(hidden)).c_str(), FILE_ATTRIBUTE_HIDDEN));
    // Checks the preparation itself, 1000 + 70000 + 5, so that a wrong sum below points at
    // GetPathSize and not at the files made here.
    ASSERT_EQ(expected, 71005);

    for (const QString& spelling : spellings(path("tree"))) {
        SCOPED_TRACE(spelling.toStdString());
        EXPECT_EQ(GetPathSize(ioPath(spelling.toStdWString())), expected);
    }
    // Given a file instead of a folder, GetPathSize answers with that file's own size.
    for (const QString& spelling : spellings(path("tree/inner/b.bin"))) {
        SCOPED_TRACE(spelling.toStdString());
        EXPECT_EQ(GetPathSize(ioPath(spelling.toStdWString())), 70000);
    }
}

TEST_F(FileUtilsOnWindows, SizeOfAMissingPathIsZeroWithOneLogLine)
{
    const ZQtUtilTest::LogCapture capture;
    EXPECT_EQ(GetPathSize(ioPath(wide(native(path("missing"))))), 0);
    EXPECT_EQ(capture.messages(google::GLOG_ERROR).size(), 1u);
}

// A folder link inside the tree: a junction, or a symbolic link to a folder.
enum class LinkKind { Junction, SymbolicLink };

// googletest prints the parameter with this when a test fails.
std::ostream& operator<<(std::ostream& stream, LinkKind kind)
{
    return stream << (kind == LinkKind::Junction ? "junction" : "symbolic link");
}

// Runs each TEST_P once per kind of link. When the system cannot make that kind, SetUp skips and
// the test body does not run.
class FolderLinkInTree : public FileUtilsOnWindows, public ::testing::WithParamInterface<LinkKind>
{
protected:
    // tree/own.bin, and tree/inner/link to the folder "outside" holding outside/big.bin.
    void SetUp() override
    {
        FileUtilsOnWindows::SetUp();
        ASSERT_TRUE(makeFolder(path("outside")));
        writeFile(path("outside/big.bin"), 50000);
        ASSERT_TRUE(makeFolder(path("tree")));
        ASSERT_TRUE(makeFolder(path("tree/inner")));
        m_own = writeFile(path("tree/own.bin"), 300);
        const QString link = path("tree/inner/link");
        if (GetParam() == LinkKind::Junction) {
            // Only ERROR_NOT_SUPPORTED leads to a skip; a junction refused for another reason
            // fails the test, so a real error is not hidden.
            if (!makeJunction(link, path("outside"))) {
                // Seen with Wine 8: its file systems take no mount-point reparse data.
                ASSERT_EQ(GetLastError(), DWORD(ERROR_NOT_SUPPORTED));
                GTEST_SKIP() << "Wine cannot make junctions: FSCTL_SET_REPARSE_POINT answers ERROR_NOT_SUPPORTED";
            }
        } else {
            // Windows grants this call only to a process with the right to create symbolic links.
            // Without it the test fails here and shows the error; it does not skip.
            ASSERT_TRUE(CreateSymbolicLinkW(
                wide(native(link)).c_str(), wide(native(path("outside"))).c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY))
                << "error " << GetLastError();
            if (!exists(link))
                // Seen with Wine 8: the call is a stub.
                GTEST_SKIP() << "Wine makes no symbolic links: CreateSymbolicLinkW answers success and creates nothing";
        }
        // Through the link the system reaches the folder outside.
        ASSERT_TRUE(exists(link + "/big.bin"));
    }

    // The size of tree/own.bin alone. A walk that entered the link would add big.bin and find
    // 50300 instead of 300.
    long long m_own = 0;
};

TEST_P(FolderLinkInTree, SizeNeverEntersIt)
{
    EXPECT_EQ(GetPathSize(ioPath(wide(native(path("tree"))))), m_own);
}

TEST_P(FolderLinkInTree, PruningRemovesTheTreeButNotWhatItPointsTo)
{
    // The link has to be removed as an entry of its own. Emptying the folder through it would
    // delete outside/big.bin, which the last check would show.
    RemoveDir(native(path("tree")), 0, true);
    EXPECT_FALSE(exists(path("tree")));
    EXPECT_TRUE(exists(path("outside/big.bin")));
}

// Test names may hold only letters, digits and underscores, so the suffix is written out here: the
// text of operator<< has a space in "symbolic link".
INSTANTIATE_TEST_SUITE_P(FileUtilsOnWindows, FolderLinkInTree,
    ::testing::Values(LinkKind::Junction, LinkKind::SymbolicLink), [](const ::testing::TestParamInfo<LinkKind>& info) {
        return info.param == LinkKind::Junction ? "Junction" : "SymbolicLink";
    });

TEST_F(FileUtilsOnWindows, PruningTakesThePathWithEitherSlash)
{
    for (const QString& spelling : spellings(path("tree"))) {
        SCOPED_TRACE(spelling.toStdString());
        // Each pass needs the tree anew, as RemoveDir has just taken it away. A tree left by an
        // earlier pass would also make this assertion fail.
        ASSERT_TRUE(makeFolder(path("tree")));
        ASSERT_TRUE(makeFolder(path("tree/inner")));
        writeFile(path("tree/inner/old.bin"), 10);
        // With 0 as the second argument even a file written a moment ago is removed, and true
        // takes the folder itself along with its contents.
        RemoveDir(spelling, 0, true);
        EXPECT_FALSE(exists(path("tree")));
    }
}

TEST_F(FileUtilsOnWindows, PruningKeepsTheFolderWithoutRemoveSelf)
{
    ASSERT_TRUE(makeFolder(path("tree")));
    writeFile(path("tree/old.bin"), 10);
    // With false as the last argument the folder is emptied but stays.
    RemoveDir(native(path("tree")), 0, false);
    EXPECT_TRUE(exists(path("tree")));
    EXPECT_FALSE(exists(path("tree/old.bin")));
}

// The free space the caller may use, read before and after the library's own call: on a
// shared volume it moves, so the library's figure lies between the two readings.
TEST_F(FileUtilsOnWindows, ATreeDeeperThanTheFoldersHeldOpenIsMeasuredAndPrunedWhole)
{
    // Deeper than the walk keeps open at once: the folders above are closed on the way down
    // and opened again, and checked to be the same, on the way back.
    QString folder = path("deep");
    // Each of the 30 levels holds one file of 3 bytes, 90 in all, so a level left out of the walk
    // shows in the sum.
    long long expected = 0;
    for (int level = 0; level < 30; ++level) {
        ASSERT_TRUE(makeFolder(folder));
        expected += writeFile(folder + "/f.bin", 3);
        // One-letter names keep the path short: the deepest folder is only 29 * 2 = 58 characters
        // longer than the first. makeFolder and writeFile pass plain paths, which by default must
        // stay below MAX_PATH.
        folder += "/d";
    }
    EXPECT_EQ(GetPathSize(ioPath(wide(native(path("deep"))))), expected);
    RemoveDir(native(path("deep")), 0, true);
    EXPECT_FALSE(exists(path("deep")));
}

TEST_F(FileUtilsOnWindows, DiskSpaceIsWhatGetDiskFreeSpaceExTellsTheCaller)
{
    writeFile(path("file.bin"), 10);
    const QString drive = m_temp.path().left(2); // "C:"
    const std::vector<QString> paths = {native(m_temp.path()), QDir::fromNativeSeparators(m_temp.path()),
        native(path("file.bin")), drive + "\\", drive + "/"};
    for (const QString& spelling : paths) {
        SCOPED_TRACE(spelling.toStdString());
        // GetDiskFreeSpaceExW wants a folder, so for the file the reference readings come from the
        // folder that holds it. The library is still given the file's path.
        const std::wstring folder = wide(native(spelling == native(path("file.bin")) ? m_temp.path() : spelling));
        bool between = false;
        // Other programs may write and delete between the readings, so the figure can fall outside
        // them by chance. One attempt out of five that fits is enough.
        for (int attempt = 0; attempt < 5 && !between; ++attempt) {
            ULARGE_INTEGER before{}, after{};
            ASSERT_TRUE(GetDiskFreeSpaceExW(folder.c_str(), &before, nullptr, nullptr));
            const long long found = GetAvailableDiskSpace(ioPath(spelling.toStdWString()));
            ASSERT_TRUE(GetDiskFreeSpaceExW(folder.c_str(), &after, nullptr, nullptr));
            // Space can grow as well as shrink, so the two readings are put in order first. The
            // brackets around std::min and std::max keep the macros of the same names in windows.h
            // from expanding.
            const long long low = (std::min)(before.QuadPart, after.QuadPart);
            const long long high = (std::max)(before.QuadPart, after.QuadPart);
            between = found >= low && found <= high && found > 0;
        }
        EXPECT_TRUE(between);
    }
}

TEST_F(FileUtilsOnWindows, DiskSpaceOfAMissingFolderIsMinusOneWithTheSystemsErrorCode)
{
    const QString missing = native(path("missing/deeper"));
    ULARGE_INTEGER unused{};
    ASSERT_FALSE(GetDiskFreeSpaceExW(wide(missing).c_str(), &unused, nullptr, nullptr));
    // Read at once, before another call can replace it: this is the code the library's log line
    // has to carry.
    const DWORD error = GetLastError();

    const ZQtUtilTest::LogCapture capture;
    EXPECT_EQ(GetAvailableDiskSpace(ioPath(wide(missing))), -1);
    const std::vector<std::string> errors = capture.messages(google::GLOG_ERROR);
    ASSERT_EQ(errors.size(), 1u);
    // The log is searched for the code in hexadecimal without leading zeros; error 3, a path not
    // found, is looked for as 0x3.
    const std::string code = QString::number(error, 16).toStdString();
    EXPECT_NE(errors.front().find("Error GetAvailableDiskSpace for mountpoint: '"), std::string::npos)
        << errors.front();
    EXPECT_NE(errors.front().find("0x" + code), std::string::npos) << errors.front();
}

TEST_F(FileUtilsOnWindows, ProbesOfAnOrdinaryFolderSucceedAndLeaveNothing)
{
    for (const QString& spelling : spellings(m_temp.path())) {
        SCOPED_TRACE(spelling.toStdString());
        EXPECT_TRUE(CanCreateFileIn(spelling));
        EXPECT_TRUE(CanReadFileIn(spelling));
        EXPECT_TRUE(TryCreateTmpFile(spelling));
    }
    // Hidden and system entries are asked for too, since QDir would otherwise pass over a probe
    // file left behind with those attributes.
    EXPECT_TRUE(QDir(m_temp.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
}

TEST_F(FileUtilsOnWindows, ProbesOfAMissingFolderOrAFileFail)
{
    writeFile(path("file.bin"), 1);
    for (const QString& name : {QString("missing"), QString("file.bin")}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(CanCreateFileIn(native(path(name))));
        EXPECT_FALSE(TryCreateTmpFile(native(path(name))));
    }
    // Only the missing folder is tried here; what CanReadFileIn answers for a file is left open.
    EXPECT_FALSE(CanReadFileIn(native(path("missing"))));
}

// A folder whose access list denies the current user adding files or listing it: the
// rights come from the stored security descriptor, which Wine keeps and checks.
TEST_F(FileUtilsOnWindows, RightsDeniedByTheAccessListAreRefused)
{
    const std::wstring user = ZQtUtilTest::CurrentUserSid();
    ASSERT_FALSE(user.empty());
    struct Case
    {
        const char* name;
        const wchar_t* denied; // the right denied to the user; everything else is allowed to everyone
        bool create;
        bool read;
    };
    const Case cases[] = {
        {"no-add", L"0x2", false, true},  // FILE_ADD_FILE
        {"no-list", L"0x1", true, false}, // FILE_LIST_DIRECTORY
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = native(path(c.name));
        ASSERT_TRUE(makeFolder(folder));
        PSECURITY_DESCRIPTOR raw = nullptr;
        ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(
            (L"D:(D;;" + std::wstring(c.denied) + L";;;" + user + L")(A;;FA;;;WD)").c_str(), SDDL_REVISION_1, &raw,
            nullptr));
        const std::unique_ptr<void, decltype(&LocalFree)> descriptor(raw, &LocalFree);
        ASSERT_TRUE(SetFileSecurityW(wide(folder).c_str(), DACL_SECURITY_INFORMATION, descriptor.get()));

        EXPECT_EQ(CanCreateFileIn(folder), c.create);
        EXPECT_EQ(CanReadFileIn(folder), c.read);
        EXPECT_EQ(IsThisPathValid(folder) == PathValidationState::NotAccessible, !c.create);
    }
}

TEST_F(FileUtilsOnWindows, ValidationOfWindowsPaths)
{
    const QString drive = m_temp.path().left(2); // "C:"
    // A drive letter nobody has.
    QString missingDrive;
    const DWORD drives = GetLogicalDrives();
    for (int letter = 25; letter >= 3 && missingDrive.isEmpty(); --letter)
        if (!(drives & (1u << letter)))
            missingDrive = QString(QChar('A' + letter)) + ":\\";
    ASSERT_FALSE(missingDrive.isEmpty());
    // Empty folders that paths below reach again through "..". Windows reads ".." by the
    // text, so those paths exist as written: nothing is made, and nothing removed.
    ASSERT_TRUE(QDir().mkpath(path("base/empty")));
    ASSERT_TRUE(QDir().mkpath(path("victim")));

    struct Case
    {
        QString path;
        PathValidationState expected;
    };
    const std::vector<Case> cases = {
        {native(m_temp.path()), PathValidationState::Valid},
        {QDir::fromNativeSeparators(m_temp.path()), PathValidationState::Valid},
        {native(path("new\\deeper")), PathValidationState::Valid},
        {path("new/deeper/still"), PathValidationState::Valid},
        {drive + "\\", PathValidationState::Valid},
        {"relative\\folder", PathValidationState::NotAbsolute},
        {drive + "relative", PathValidationState::NotAbsolute},
        {drive, PathValidationState::NotAbsolute},
        {native(path("trailing \\inner")), PathValidationState::SpaceAtNameEnd},
        {path("trailing /inner"), PathValidationState::SpaceAtNameEnd},
        {native(path("trailing ")), PathValidationState::SpaceAtNameEnd},
        {native(path("a<b")), PathValidationState::NotAvailable},
        {missingDrive + "folder", PathValidationState::NotAvailable},
        {native(path("base\\new\\..\\..\\victim")), PathValidationState::Valid},
        {path("base//new/./..//empty"), PathValidationState::Valid},
        {QString(), PathValidationState::Empty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(IsThisPathValid(c.path), c.expected);
    }
    // The probes removed the folders they made, and only those.
    EXPECT_FALSE(exists(path("new")));
    EXPECT_FALSE(exists(path("trailing ")));
    EXPECT_FALSE(exists(path("base/new")));
    EXPECT_TRUE(exists(path("base/empty")));
    EXPECT_TRUE(exists(path("victim")));
}

TEST_F(FileUtilsOnWindows, ReadOnlyFilesAndFoldersArePruned)
{
    // As in a .git folder: read-only files, in a folder that is read-only itself.
    ASSERT_TRUE(makeFolder(path("tree")));
    ASSERT_TRUE(makeFolder(path("tree/objects")));
    writeFile(path("tree/read-only.txt"), 10, FILE_ATTRIBUTE_READONLY);
    writeFile(path("tree/objects/pack"), 10, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
    ASSERT_TRUE(SetFileAttributesW(longForm(path("tree/objects")).c_str(), FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(GetFileAttributesW(longForm(path("tree/read-only.txt")).c_str()) & FILE_ATTRIBUTE_READONLY);

    RemoveDir(native(path("tree")), 0, true);
    EXPECT_FALSE(exists(path("tree/read-only.txt")));
    EXPECT_FALSE(exists(path("tree/objects")));
    EXPECT_FALSE(exists(path("tree")));
}

// Paths beyond MAX_PATH, which Windows 10 and 11 take only in the extended-length form
// unless the machine opted in. GetPathSize and GetAvailableDiskSpace are given such a path
// in that form (their first look goes through Boost.Filesystem, which does not make it).
// Wine takes the short form as well: here the long form is shown to work, not that it is
// used.
TEST_F(FileUtilsOnWindows, PathsOf300And1000CharactersAreMeasuredProbedAndPruned)
{
    for (const int length : {300, 1000}) {
        SCOPED_TRACE(length);
        const QString root = path(QStringLiteral("long%1").arg(length));
        ASSERT_TRUE(makeFolder(root));
        const QString name(50, QLatin1Char('n'));
        QString deepest = root;
        long long expected = 0;
        while (native(deepest).size() < length) {
            deepest += '/' + name;
            ASSERT_TRUE(makeFolder(deepest)) << "error " << GetLastError();
            expected += writeFile(deepest + "/file.bin", 100);
        }
        const QString deepestFile = native(deepest + "/file.bin");
        ASSERT_GE(deepestFile.size(), length);

        EXPECT_EQ(GetPathSize(ioPath(wide(native(root)))), expected);
        EXPECT_EQ(GetPathSize(ioPath(longForm(deepestFile))), 100);
        EXPECT_TRUE(CanCreateFileIn(native(deepest)));
        EXPECT_TRUE(CanReadFileIn(native(deepest)));
        EXPECT_GT(GetAvailableDiskSpace(ioPath(longForm(deepest))), 0);
        EXPECT_EQ(IsThisPathValid(native(deepest + "/new")), PathValidationState::Valid);

        RemoveDir(native(deepest), 0, false);
        EXPECT_FALSE(exists(deepestFile));
        EXPECT_TRUE(exists(deepest));
        RemoveDir(native(root), 0, true);
        EXPECT_FALSE(exists(root));
    }
}

TEST(ExtendedLengthPath, DrivePathsSharesAndWhatStaysAsItIs)
{
    const std::wstring current = wide(native(QDir::currentPath()));
    const std::wstring longName(300, L'x');
    struct Case
    {
        std::wstring path;
        std::wstring expected;
    };
    const std::vector<Case> cases = {
        {L"C:\\a\\b", L"\\\\?\\C:\\a\\b"},
        {L"C:/a/./b/../c", L"\\\\?\\C:\\a\\c"},
        {L"\\\\server\\share\\dir", L"\\\\?\\UNC\\server\\share\\dir"},
        {L"relative\\file", L"\\\\?\\" + current + L"\\relative\\file"},
        {L"C:\\" + longName + L"\\" + longName, L"\\\\?\\C:\\" + longName + L"\\" + longName},
        {L"\\\\?\\C:\\already/as/given", L"\\\\?\\C:\\already/as/given"},
        {L"\\\\.\\pipe\\device", L"\\\\.\\pipe\\device"},
        {L"", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromStdWString(c.path).left(80).toStdString());
        EXPECT_EQ(Internal::ExtendedLengthPath(c.path), c.expected);
    }
}

// What stands in for GetFullPathNameW where it refuses a path beyond MAX_PATH.
TEST(ExtendedLengthPath, AbsolutePathsAreNormalisedByTheirTextAlone)
{
    struct Case
    {
        const wchar_t* path;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {L"C:/a//b/./c/../d", L"C:\\a\\b\\d"},
        {L"D:\\..\\..\\x", L"D:\\x"},
        {L"C:\\", L"C:\\"},
        {L"//server/share/x/../y", L"\\\\server\\share\\y"},
        {L"\\\\server\\share\\..", L"\\\\server\\share\\"},
        {L"\\\\server", L""},
        {L"\\\\server\\", L""},
        {L"relative\\x", L""},
        {L"C:drive-relative", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromWCharArray(c.path).toStdString());
        EXPECT_EQ(Internal::NormalisedAbsolutePath(c.path), c.expected);
    }
}

} // namespace
