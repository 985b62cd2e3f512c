// The temporary folder's place under %TEMP%, as GetTempPathW names it, and the access lists
// of its levels. TemporaryDir makes its choices once per process: the first case sets the
// application's names in this process; the others run the helper program
// zqtutil-test-temporary-dir (tests/helpers/TemporaryDirChildMain.cpp) as instances of an
// application with a %TEMP% of their own.
#include "support/ReportingProcess.h"

#include <Util/TemporaryDir.h>

#include "helpers/UserSid.h"
#include "helpers/WinePaths.h"
#include "support/QtPrinters.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <memory>
#include <string>

using Zelvan::Util::TemporaryDir;
using ZQtUtilTest::ReportingProcess;

namespace {

// Checks where TemporaryDir puts its folders, what its first construction clears away and when a
// folder is removed. The expected path is built from GetTempPathW, the application's name and
// version and the program's file name. Leftovers are planted before the first object exists, then
// looked for through Win32 attributes while it lives.
QString systemTempFolder()
{
    wchar_t buffer[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
    return QDir::fromNativeSeparators(QString::fromWCharArray(buffer, int(length)));
}

std::wstring wide(const QString& path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

bool exists(const QString& path)
{
    return GetFileAttributesW(wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool makeFolders(const QString& path)
{
    return QDir().mkpath(path);
}

// The access list of `path` in the text form of security descriptors ("D:(A;OICI;FA;;;SY)...").
std::wstring accessList(const QString& path)
{
    PSECURITY_DESCRIPTOR raw = nullptr;
    if (GetNamedSecurityInfoW(
            wide(path).c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, nullptr, nullptr, &raw)
        != ERROR_SUCCESS)
        return {};
    const std::unique_ptr<void, decltype(&LocalFree)> descriptor(raw, &LocalFree);
    wchar_t* text = nullptr;
    if (!ConvertSecurityDescriptorToStringSecurityDescriptorW(
            descriptor.get(), SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr))
        return {};
    const std::wstring result = text;
    LocalFree(text);
    return result;
}

bool setAccessList(const QString& path, const wchar_t* rules)
{
    PSECURITY_DESCRIPTOR raw = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(rules, SDDL_REVISION_1, &raw, nullptr))
        return false;
    const std::unique_ptr<void, decltype(&LocalFree)> descriptor(raw, &LocalFree);
    return SetFileSecurityW(wide(path).c_str(), DACL_SECURITY_INFORMATION, descriptor.get());
}

} // namespace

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

namespace {

class TemporaryLevelsOnWindows : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_temp.isValid()); }

    // Runs the helper as application "App" 3.1 with `temp` as its %TEMP%; its report of one
    // TemporaryDir made there.
    static QJsonObject create(const QString& temp)
    {
        ReportingProcess::Options options;
        options.environment.insert("TEMP", QDir::toNativeSeparators(temp));
        options.environment.insert("TMP", QDir::toNativeSeparators(temp));
        ReportingProcess helper(
            QStringLiteral(ZQTUTIL_TEST_TEMPORARY_DIR), {"name=App", "version=3.1", "create"}, options);
        const QJsonObject report = helper.object();
        EXPECT_TRUE(helper.finish()) << "the helper failed";
        return report;
    }

    // The levels below `temp`: App, App/3 and App/3/<the helper's name>.
    static QStringList levels(const QString& temp)
    {
        const QString app = QDir::cleanPath(temp) + "/App";
        return {app, app + "/3", app + "/3/zqtutil-test-temporary-dir"};
    }

    QTemporaryDir m_temp;
};

} // namespace

TEST_F(TemporaryLevelsOnWindows, NewLevelsGetAnAccessListOfTheirOwnForTheUserAndTheSystem)
{
    // A %TEMP% that passes on to what is made in it that everyone may change it, as
    // C:\Windows\Temp lets every user add files and folders.
    ASSERT_TRUE(setAccessList(m_temp.path(), L"D:(A;OICI;FA;;;WD)"));
    const QJsonObject made = create(m_temp.path());
    ASSERT_TRUE(made["valid"].toBool()) << made["error"].toString().toStdString();
    const std::wstring user = ZQtUtilTest::CurrentUserSid();
    ASSERT_FALSE(user.empty());
    for (const QString& level : levels(m_temp.path())) {
        SCOPED_TRACE(level.toStdString());
        const std::wstring rules = accessList(level);
        // Wine keeps the entries, not the mark that the list is not inherited ("D:P").
        EXPECT_NE(rules.find(L"(A;OICI;FA;;;" + user + L")"), std::wstring::npos)
            << QString::fromStdWString(rules).toStdString();
        EXPECT_NE(rules.find(L"(A;OICI;FA;;;SY)"), std::wstring::npos);
        EXPECT_EQ(rules.find(L";;;WD)"), std::wstring::npos) << "everyone is left out";
    }
}

TEST_F(TemporaryLevelsOnWindows, ALevelOthersMayChangeIsNeitherCleanedNorUsed)
{
    const QStringList made = levels(m_temp.path());
    ASSERT_TRUE(makeFolders(made.last()));
    const QString leftBehind = made.last() + "/left-behind";
    ASSERT_TRUE(makeFolders(leftBehind));
    // The middle level lets everyone add files and folders (Wine keeps an access list as the
    // Unix mode, which has room for the owner and everyone only): anyone could swap what is
    // inside for links into this user's files.
    const std::wstring user = ZQtUtilTest::CurrentUserSid();
    ASSERT_TRUE(setAccessList(made[1], (L"D:(A;OICI;FA;;;" + user + L")(A;;0x100026;;;WD)").c_str()));

    const QJsonObject report = create(m_temp.path());
    EXPECT_FALSE(report["valid"].toBool());
    EXPECT_EQ(report["error"].toString(),
        QDir::toNativeSeparators(made[1])
            + " can be changed by other users, so temporary folders are not made under it");
    EXPECT_TRUE(exists(leftBehind)) << "nothing is cleaned behind it";
}

TEST_F(TemporaryLevelsOnWindows, ALevelThatIsALinkIsNeitherFollowedNorUsed)
{
    // <links>/temp/App is a Unix link to <links>/outside, made by the Linux side.
    const QString links = QDir::fromNativeSeparators(ZQtUtilTest::WindowsPathOfUnixPath(ZQTUTIL_TEST_UNIX_LINKS));
    if (links.isEmpty())
        GTEST_SKIP() << "the Unix links of this suite exist under Wine only";
    const QString temp = links + "/temp";
    ASSERT_TRUE(exists(temp + "/App")) << "made by the fixture FolderLinksOnWindows.MakeUnixLinks";

    const QJsonObject report = create(temp);
    EXPECT_FALSE(report["valid"].toBool());
    EXPECT_EQ(report["error"].toString(),
        QDir::toNativeSeparators(temp + "/App") + " is a symbolic link, so temporary folders are not made under it");
    EXPECT_FALSE(exists(links + "/temp-outside/3")) << "nothing is made behind the link";
    EXPECT_TRUE(exists(links + "/temp-outside/kept.txt"));
}
