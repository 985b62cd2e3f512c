/*
 * Checks that ioPath keeps the same text in UTF-8 and wide form through assignment, joining and
 * parent lookup, and then how it answers for real files and folders. The disk tests work in a
 * temporary folder that the fixture creates anew for each test and deletes with it.
 */
#include <Base/Filesystem/ioPath.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

using Zelvan::ioPath;

namespace {

ioPath pathOf(const QString& text)
{
    // The temporary byte array lives until the end of this expression, so the pointer stays valid
    // while the path is built.
    return ioPath(text.toUtf8().constData());
}

// The expected text after make_preferred: slashes become backslashes on Windows and stay as they
// are elsewhere.
std::string preferred(std::string text)
{
    for (char& c : text) {
        if (c == '/')
            c = static_cast<char>(boost::filesystem::path::preferred_separator);
    }
    return text;
}

} // namespace

TEST(ioPath, EmptyByDefault)
{
    EXPECT_EQ(ioPath().utf8string(), "");
    EXPECT_EQ(ioPath().wstring(), L"");
}

TEST(ioPath, KeepsNonAsciiTextInBothForms)
{
    // Holds UTF-8 sequences of two, three and four bytes; the last needs a surrogate pair where
    // wchar_t has 16 bits.
    const QString text = QString::fromUtf8("/tmp/Fotos \xC3\xBC\xE6\x97\xA5\xF0\x9F\x98\x80/a.txt");
    const ioPath fromUtf8 = pathOf(text);
    EXPECT_EQ(fromUtf8.utf8string(), text.toStdString());
    EXPECT_EQ(fromUtf8.wstring(), text.toStdWString());

    const ioPath fromWide(text.toStdWString());
    EXPECT_EQ(fromWide.utf8string(), text.toStdString());
    EXPECT_EQ(fromWide, fromUtf8);
}

TEST(ioPath, AssignmentReplacesTheText)
{
    ioPath path("/first");
    EXPECT_EQ(&(path = "/second/one"), &path);
    EXPECT_EQ(path.utf8string(), "/second/one");
}

TEST(ioPath, JoiningInsertsNoSeparator)
{
    // Plain concatenation matters here: a separator put between the parts would end up inside the
    // quotes and break the command.
    const ioPath quoted = ioPath("\"") + ioPath("/opt/My Program/run") + ioPath("\"");
    EXPECT_EQ(quoted.utf8string(), "\"/opt/My Program/run\"");

    ioPath command("/opt/run");
    EXPECT_EQ(&(command += ioPath(" --minimized")), &command);
    EXPECT_EQ(command.utf8string(), "/opt/run --minimized");
}

TEST(ioPath, ParentPathAndPreferredSeparators)
{
    ioPath folder = ioPath("C:/Users/u/Videos/clip.mp4").parent_path();
    // Taking the parent leaves the slashes alone; only make_preferred converts them, in place.
    EXPECT_EQ(folder.utf8string(), "C:/Users/u/Videos");
    EXPECT_EQ(&folder.make_preferred(), &folder);
    EXPECT_EQ(folder.utf8string(), preferred("C:/Users/u/Videos"));
}

class ioPathOnDisk : public ::testing::Test
{
protected:
    QTemporaryDir m_dir;
    QString file(const QString& name) const { return m_dir.filePath(name); }
};

TEST_F(ioPathOnDisk, FileExistsForFilesAndEmptyFolders)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("empty"));
    QFile regular(file("regular.txt"));
    ASSERT_TRUE(regular.open(QIODevice::WriteOnly));
    regular.close();

    EXPECT_TRUE(Zelvan::Core::FileExists(pathOf(file("empty"))));
    EXPECT_TRUE(Zelvan::Core::FileExists(pathOf(file("regular.txt"))));
    EXPECT_FALSE(Zelvan::Core::FileExists(pathOf(file("missing"))));
    // An empty path counts as missing and does not throw.
    EXPECT_FALSE(Zelvan::Core::FileExists(ioPath()));
}

TEST_F(ioPathOnDisk, IsDirectoryOnlyForExistingFolders)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("folder"));
    QFile regular(file("regular.txt"));
    ASSERT_TRUE(regular.open(QIODevice::WriteOnly));
    regular.close();

    EXPECT_TRUE(pathOf(file("folder")).is_directory());
    EXPECT_FALSE(pathOf(file("regular.txt")).is_directory());
    EXPECT_FALSE(pathOf(file("missing")).is_directory());
}

TEST_F(ioPathOnDisk, RemoveDeletesFilesAndThrowsWhenRefused)
{
    QFile regular(file("doomed.txt"));
    ASSERT_TRUE(regular.open(QIODevice::WriteOnly));
    // Closed first, because Windows can refuse to delete a file that is still open.
    regular.close();

    EXPECT_TRUE(pathOf(file("doomed.txt")).remove());
    EXPECT_FALSE(QFile::exists(file("doomed.txt")));
    // Removing what is already gone returns false; only a refused removal throws.
    EXPECT_FALSE(pathOf(file("doomed.txt")).remove());

    // The inner folder makes "full" non-empty, which is what gets its removal refused.
    ASSERT_TRUE(QDir(m_dir.path()).mkpath("full/inner"));
    EXPECT_THROW(pathOf(file("full")).remove(), boost::filesystem::filesystem_error);
    EXPECT_TRUE(QDir(file("full")).exists());
}
