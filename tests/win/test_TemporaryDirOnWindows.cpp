// The temporary folder's place under %TEMP%, as GetTempPathW names it. TemporaryDir makes its
// choices once per process: one case, which sets the application's names first.
#include <Util/TemporaryDir.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

using Zelvan::Util::TemporaryDir;

namespace {

QString systemTempFolder()
{
    wchar_t buffer[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
    return QDir::fromNativeSeparators(QString::fromWCharArray(buffer, int(length)));
}

bool exists(const QString& path)
{
    return GetFileAttributesW(QDir::toNativeSeparators(path).toStdWString().c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool makeFolders(const QString& path)
{
    return QDir().mkpath(path);
}

TEST(TemporaryDirOnWindows, LivesUnderTempInTheApplicationsFolderWhichTheFirstOneEmpties)
{
    const QString temp = systemTempFolder();
    ASSERT_EQ(temp.mid(1, 2), ":/") << temp.toStdString();
    // The sandbox's own %TEMP%, not the prefix's.
    ASSERT_TRUE(temp.contains("zqtutil-test-sandbox-")) << temp.toStdString();
    QCoreApplication::setApplicationName("Tempo");
    QCoreApplication::setApplicationVersion("7.2.1");
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    const QString base = temp + "Tempo/7/" + program;
    ASSERT_TRUE(makeFolders(base + "/left-behind/inner"));
    // Hidden is the file attribute here.
    ASSERT_TRUE(makeFolders(base + "/kept"));
    ASSERT_TRUE(
        SetFileAttributesW(QDir::toNativeSeparators(base + "/kept").toStdWString().c_str(), FILE_ATTRIBUTE_HIDDEN));

    QString made;
    {
        const TemporaryDir dir;
        ASSERT_TRUE(dir.isValid()) << dir.errorString().toStdString();
        made = dir.path();
        EXPECT_EQ(QFileInfo(made).path(), base);
        EXPECT_TRUE(exists(made));
        EXPECT_FALSE(exists(base + "/left-behind")) << "an earlier run's folder goes";
        EXPECT_TRUE(exists(base + "/kept")) << "hidden entries stay";
        EXPECT_EQ(QFileInfo(dir.filePath("x.txt")).path(), made);

        const TemporaryDir second;
        ASSERT_TRUE(second.isValid());
        EXPECT_NE(second.path(), made);
        EXPECT_TRUE(exists(made)) << "only the first construction cleans";
    }
    EXPECT_FALSE(exists(made)) << "removed with the object";
}

} // namespace
