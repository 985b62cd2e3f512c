// Launch at logon on Windows, read back through Win32: the Run key's value with
// RegQueryValueExW split by CommandLineToArgvW, and the task form's schtasks command lines
// as a stand-in schtasks.exe records them. The task form starts schtasks from the system
// folder: this suite builds it again with a system folder of stand-ins
// (helpers/SystemFolderStandIn.cpp), and checks the library's own build against a
// schtasks.exe planted in the current folder.
#include <Util/AutoLauncher.h>

#include "Util/Platforms/AutoLauncherBackend_p.h"

#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <windows.h>

#include <shellapi.h>

#include <memory>
#include <optional>
#include <string>

using namespace Zelvan::Util;
using ZQtUtilTest::LogCapture;

namespace {

const wchar_t* const s_runKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

// The Run key's value `name` as stored, or nothing.
std::optional<QString> runValue(const QString& name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, s_runKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return std::nullopt;
    wchar_t buffer[4096] = {};
    // One character is held back from the zeroed buffer, so the text is terminated even if the
    // stored data is not. A value too long for the rest makes the query fail and gives nothing.
    DWORD size = sizeof(buffer) - sizeof(wchar_t);
    DWORD type = 0;
    const LSTATUS read = RegQueryValueExW(
        key, reinterpret_cast<const wchar_t*>(name.utf16()), nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    // Only REG_SZ is accepted: a REG_EXPAND_SZ value would have its %NAME% parts expanded at
    // logon.
    if (read != ERROR_SUCCESS || type != REG_SZ)
        return std::nullopt;
    return QString::fromWCharArray(buffer);
}

// How Windows splits a command line into the program and its arguments.
QStringList systemSplit(const QString& commandLine)
{
    int count = 0;
    wchar_t** words = CommandLineToArgvW(reinterpret_cast<const wchar_t*>(commandLine.utf16()), &count);
    QStringList result;
    // CommandLineToArgvW returns null on failure, which gives an empty list here.
    for (int i = 0; words && i < count; ++i)
        result << QString::fromWCharArray(words[i]);
    // The pointers and the words share one block, so a single LocalFree releases them all; null is
    // allowed.
    LocalFree(words);
    return result;
}

class RunKeyForm : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Runs after a failed ASSERT too. A name may be listed twice or be removed already, as
        // removing a missing entry succeeds.
        for (const QString& name : m_names)
            m_launcher->RemoveFromAutorun(name);
    }

    // A name of the test's own: ctest runs the cases side by side, and they share the Run
    // key of the prefix's registry.
    static QString entry(const QString& suffix = QString())
    {
        return "ZQtUtil Test " + ZQtUtilTest::currentTestId() + suffix;
    }

    bool add(const QString& name, const QString& program, const QStringList& arguments)
    {
        // Noted before the attempt, so that even an add reported as failed is cleaned up.
        m_names << name;
        return m_launcher->AddToAutorun(name, program, arguments);
    }

    std::shared_ptr<IAutoLauncher> m_launcher = GetAutoLauncherImpl(AutoLauncherImplType::Registry);
    QStringList m_names;
};

} // namespace

TEST_F(RunKeyForm, ValueSplitsIntoTheProgramAndArgumentsGiven)
{
    const QString program = "C:\\Program Files\\Zelvan Tool\\tool.exe";
    // These stress the quoting rules: backslashes count as escapes only before a quote. The
    // argument a\\"b has to be stored with five backslashes before its quote, two for each
    // original and one for the quote, and a trailing backslash inside quotes must be doubled or it
    // would escape the closing quote.
    const QStringList argumentLists[] = {
        {},
        {"--tray"},
        {"two words", "", "\t"},
        {"say \"hi\"", "\"", "\\\"", "a\\\\\"b"},
        {"C:\\trailing\\", "trailing space\\ ", "\\\\server\\share\\", "C:/forward/slashes"},
        {"%PATH%", "^&|<>", QString::fromUtf8("\xE6\x97\xA5\xE6\x9C\xAC")},
    };
    for (const QStringList& arguments : argumentLists) {
        SCOPED_TRACE(arguments.join('|').toStdString());
        ASSERT_TRUE(add(entry(), program, arguments));
        const std::optional<QString> stored = runValue(entry());
        // Stops here when there is no value, since the next line dereferences it.
        ASSERT_TRUE(stored);
        EXPECT_EQ(systemSplit(*stored), QStringList(program) + arguments) << stored->toStdString();
    }
}

TEST_F(RunKeyForm, EntriesAreFoundListedAndRemovedByTheirExactName)
{
    const QString a = entry(" A");
    const QString b = entry(" B");
    ASSERT_TRUE(add(a, "C:\\a.exe", {}));
    ASSERT_TRUE(add(b, "C:\\b.exe", {"--b"}));
    EXPECT_TRUE(m_launcher->IsInAutorun(a));
    // The bare name is a prefix of both entries and must still not match.
    EXPECT_FALSE(m_launcher->IsInAutorun(entry()));
    const QStringList names = m_launcher->GetAutorunNames();
    // Checks only that both are contained, because tests running alongside add names to the same
    // key.
    EXPECT_TRUE(names.contains(a) && names.contains(b)) << names.join(',').toStdString();

    // Adding again replaces the value.
    ASSERT_TRUE(add(a, "C:\\other.exe", {"x"}));
    // A missing value becomes an empty command line, for which CommandLineToArgvW returns the
    // current program's path, so the comparison still fails.
    EXPECT_EQ(systemSplit(runValue(a).value_or(QString())), QStringList({"C:\\other.exe", "x"}));

    EXPECT_TRUE(m_launcher->RemoveFromAutorun(a));
    EXPECT_FALSE(runValue(a));
    EXPECT_FALSE(m_launcher->IsInAutorun(a));
    EXPECT_TRUE(runValue(b));
    EXPECT_TRUE(m_launcher->RemoveFromAutorun(a)) << "removing what is not there succeeds";
    EXPECT_FALSE(m_launcher->RemoveFromAutorun(""));
}

namespace {

// The stand-in system folder, whose schtasks.exe appends its command line to the file named
// by ZQTUTIL_TEST_STAND_IN_LOG, waits ZQTUTIL_TEST_STAND_IN_DELAY_MS and exits with
// ZQTUTIL_TEST_STAND_IN_EXIT.
QString standInSystemFolder()
{
    return QCoreApplication::applicationDirPath() + "/stand-in-system32";
}

QString logPath()
{
    return QDir::temp().filePath("schtasks-calls.txt");
}

struct Call
{
    DWORD processId;
    QString program;
    QStringList arguments; // as Windows splits the command line, the program left out
};

QList<Call> calls()
{
    QFile file(logPath());
    QList<Call> result;
    if (!file.open(QIODevice::ReadOnly))
        return result;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() == 3)
            result.append({DWORD(fields[0].toULong()), QString::fromUtf8(fields[1]),
                systemSplit(QString::fromUtf8(fields[2])).mid(1)});
    }
    return result;
}

class TaskForm : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFile::exists(standInSystemFolder() + "/schtasks.exe"));
        qputenv("ZQTUTIL_TEST_SYSTEM_FOLDER", standInSystemFolder().toLocal8Bit());
        qputenv("ZQTUTIL_TEST_STAND_IN_LOG", QDir::toNativeSeparators(logPath()).toLocal8Bit());
        answer(0, 0);
    }

    void TearDown() override
    {
        QFile::remove(logPath());
        for (const char* name : {"ZQTUTIL_TEST_SYSTEM_FOLDER", "ZQTUTIL_TEST_STAND_IN_LOG",
                 "ZQTUTIL_TEST_STAND_IN_EXIT", "ZQTUTIL_TEST_STAND_IN_DELAY_MS"})
            qunsetenv(name);
    }

    static void answer(int exitCode, int delayMs)
    {
        qputenv("ZQTUTIL_TEST_STAND_IN_EXIT", QByteArray::number(exitCode));
        qputenv("ZQTUTIL_TEST_STAND_IN_DELAY_MS", QByteArray::number(delayMs));
    }

    // The suite's own build of the task form, with the stand-in system folder.
    std::shared_ptr<IAutoLauncher> m_launcher = std::make_shared<AutoLauncherTaskSchedulerImpl>();
};

} // namespace

TEST_F(TaskForm, CommandLinesCreateQueryAndDelete)
{
    const QString program = "C:\\Program Files\\Zelvan Tool\\tool.exe";
    EXPECT_TRUE(m_launcher->AddToAutorun("Zelvan Tool", program, {"--tray", "a b"}));
    EXPECT_TRUE(m_launcher->IsInAutorun("Zelvan Tool"));
    EXPECT_TRUE(m_launcher->RemoveFromAutorun("Zelvan Tool"));

    const QList<Call> made = calls();
    ASSERT_EQ(made.size(), 3);
    for (const Call& call : made)
        EXPECT_EQ(QDir::fromNativeSeparators(call.program), standInSystemFolder() + "/schtasks.exe")
            << "started by its full path in the system folder";
    const QStringList create = made[0].arguments;
    EXPECT_EQ(create.mid(0, 9),
        QStringList({"/create", "/f", "/sc", "onlogon", "/rl", "highest", "/tn", "Zelvan Tool", "/tr"}));
    ASSERT_EQ(create.size(), 10);
    EXPECT_EQ(systemSplit(create[9]), QStringList({program, "--tray", "a b"}));
    EXPECT_EQ(made[1].arguments, QStringList({"/query", "/tn", "Zelvan Tool"}));
    EXPECT_EQ(made[2].arguments, QStringList({"/delete", "/f", "/tn", "Zelvan Tool"}));
    EXPECT_TRUE(m_launcher->GetAutorunNames().isEmpty());
}

TEST_F(TaskForm, ExitCodesDecide)
{
    answer(1, 0);
    const LogCapture capture;
    EXPECT_FALSE(m_launcher->AddToAutorun("Zelvan Tool", "C:\\tool.exe", {}));
    EXPECT_FALSE(m_launcher->IsInAutorun("Zelvan Tool"));
    EXPECT_TRUE(m_launcher->RemoveFromAutorun("Zelvan Tool")) << "the command ran";
    EXPECT_EQ(
        capture.messages(google::GLOG_ERROR), std::vector<std::string>{"Application add to startup is failed: 1"});
    EXPECT_EQ(calls().size(), 3);
}

TEST_F(TaskForm, CommandsPastTheTimeLimitFailAndAreEnded)
{
    answer(0, 20000);
    const LogCapture capture;
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(m_launcher->AddToAutorun("Zelvan Tool", "C:\\tool.exe", {}));
    const qint64 elapsed = timer.elapsed();
    EXPECT_GE(elapsed, 4900);
    EXPECT_LT(elapsed, 15000);
    // WaitForSingleObject sets no error code when it times out: the line says so instead.
    EXPECT_EQ(capture.messages(google::GLOG_ERROR),
        std::vector<std::string>{"Application add to startup is failed: timed out"});

    // The stand-in was ended, long before its 20 s were up.
    const QList<Call> made = calls();
    ASSERT_EQ(made.size(), 1);
    const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, made[0].processId);
    if (process) {
        EXPECT_EQ(WaitForSingleObject(process, 2000), WAIT_OBJECT_0);
        CloseHandle(process);
    }
}

TEST_F(TaskForm, WithoutASystemFolderNothingIsStarted)
{
    qputenv("ZQTUTIL_TEST_SYSTEM_FOLDER", "");
    const LogCapture capture;
    EXPECT_FALSE(m_launcher->IsInAutorun("Zelvan Tool"));
    EXPECT_EQ(capture.messages(google::GLOG_ERROR).size(), 1u);
    EXPECT_TRUE(calls().isEmpty());
}

// The library as installed starts the system's own schtasks: one planted in the current
// folder, which a search by name finds first, never runs elevated.
TEST_F(TaskForm, TheLibraryNeverStartsASchtasksOfTheCurrentFolder)
{
    const QTemporaryDir planted;
    ASSERT_TRUE(planted.isValid());
    ASSERT_TRUE(QFile::copy(standInSystemFolder() + "/schtasks.exe", planted.filePath("schtasks.exe")));
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(planted.path()));
    GetAutoLauncherImpl(AutoLauncherImplType::TaskScheduler)->IsInAutorun("ZQtUtil Test Planted");
    QDir::setCurrent(before);
    EXPECT_TRUE(calls().isEmpty()) << calls().first().program.toStdString();
}
