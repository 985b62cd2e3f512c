// The temporary folder's place under %TEMP%, as GetTempPathW names it. TemporaryDir makes its
// choices once per process: one case here sets the application's names first; the others run
// zqtutil-test-temporary-dir (tests/helpers/TemporaryDirChildMain.cpp) as instances of an
// application with a %TEMP% of their own.
#include "support/ReportingProcess.h"

#include <Util/TemporaryDir.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

using Zelvan::Util::TemporaryDir;
using ZQtUtilTest::ReportingProcess;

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

// Another instance of the application, running meanwhile, keeps its folders; those of an
// instance ended by TerminateProcess go with the next start.
TEST(TemporaryDirOnWindows, FoldersOfRunningInstancesStayThoseOfKilledOnesGo)
{
    const QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    ReportingProcess::Options options;
    options.environment.insert("TMP", QDir::toNativeSeparators(temp.path()));
    options.environment.insert("TEMP", QDir::toNativeSeparators(temp.path()));
    const QString helper = QStringLiteral(ZQTUTIL_TEST_TEMPORARY_DIR);
    const QStringList named = {"name=Tempo", "version=7.2.1", "create"};
    const auto folderOf = [](const QJsonObject& report) { return report["path"].toString(); };

    ReportingProcess running(helper, named + QStringList{"create", "wait"}, options);
    const QStringList runningFolders = {folderOf(running.object()), folderOf(running.object())};
    ReportingProcess killed(helper, named + QStringList{"wait"}, options);
    const QString killedFolder = folderOf(killed.object());
    const QString base = temp.path() + "/Tempo/7/" + QFileInfo(helper).completeBaseName();
    for (const QString& folder : runningFolders + QStringList(killedFolder)) {
        ASSERT_EQ(QFileInfo(folder).path(), base) << folder.toStdString();
        QFile file(folder + "/work.txt");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("work") == 4);
    }
    killed.kill();

    ReportingProcess next(helper, named, options);
    EXPECT_FALSE(folderOf(next.object()).isEmpty());
    EXPECT_TRUE(next.finish());
    for (const QString& folder : runningFolders)
        EXPECT_TRUE(exists(folder + "/work.txt")) << folder.toStdString();
    EXPECT_FALSE(exists(killedFolder));

    EXPECT_TRUE(running.finish());
    for (const QString& folder : runningFolders)
        EXPECT_FALSE(exists(folder)) << "removed by its object";
}

} // namespace
