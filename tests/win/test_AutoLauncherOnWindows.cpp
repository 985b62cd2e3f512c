// Launch at logon on Windows, read back through Win32: the Run key's value with
// RegQueryValueExW split by CommandLineToArgvW, and the task form's schtasks command lines
// as a stand-in schtasks.exe in this program's folder (found before Wine's own) records them.
#include <Util/AutoLauncher.h>

#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>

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
    DWORD size = sizeof(buffer) - sizeof(wchar_t);
    DWORD type = 0;
    const LSTATUS read = RegQueryValueExW(
        key, reinterpret_cast<const wchar_t*>(name.utf16()), nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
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
    for (int i = 0; words && i < count; ++i)
        result << QString::fromWCharArray(words[i]);
    LocalFree(words);
    return result;
}

class RunKeyForm : public ::testing::Test
{
protected:
    void TearDown() override
    {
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
    EXPECT_FALSE(m_launcher->IsInAutorun(entry()));
    const QStringList names = m_launcher->GetAutorunNames();
    EXPECT_TRUE(names.contains(a) && names.contains(b)) << names.join(',').toStdString();

    // Adding again replaces the value.
    ASSERT_TRUE(add(a, "C:\\other.exe", {"x"}));
    EXPECT_EQ(systemSplit(runValue(a).value_or(QString())), QStringList({"C:\\other.exe", "x"}));

    EXPECT_TRUE(m_launcher->RemoveFromAutorun(a));
    EXPECT_FALSE(runValue(a));
    EXPECT_FALSE(m_launcher->IsInAutorun(a));
    EXPECT_TRUE(runValue(b));
    EXPECT_TRUE(m_launcher->RemoveFromAutorun(a)) << "removing what is not there succeeds";
    EXPECT_FALSE(m_launcher->RemoveFromAutorun(""));
}

namespace {

// The stand-in schtasks.exe beside this program: it appends its command line to the file
// named by ZQTUTIL_TEST_SCHTASKS_LOG, waits ZQTUTIL_TEST_SCHTASKS_DELAY_MS and exits with
// ZQTUTIL_TEST_SCHTASKS_EXIT.
class TaskForm : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFile::exists(QCoreApplication::applicationDirPath() + "/schtasks.exe"));
        qputenv("ZQTUTIL_TEST_SCHTASKS_LOG", QDir::toNativeSeparators(logPath()).toLocal8Bit());
        answer(0, 0);
    }

    void TearDown() override
    {
        QFile::remove(logPath());
        for (const char* name :
            {"ZQTUTIL_TEST_SCHTASKS_LOG", "ZQTUTIL_TEST_SCHTASKS_EXIT", "ZQTUTIL_TEST_SCHTASKS_DELAY_MS"})
            qunsetenv(name);
    }

    static QString logPath() { return QDir::temp().filePath("schtasks-calls.txt"); }

    static void answer(int exitCode, int delayMs)
    {
        qputenv("ZQTUTIL_TEST_SCHTASKS_EXIT", QByteArray::number(exitCode));
        qputenv("ZQTUTIL_TEST_SCHTASKS_DELAY_MS", QByteArray::number(delayMs));
    }

    struct Call
    {
        DWORD processId;
        QStringList arguments; // as Windows splits the command line, the program left out
    };

    static QList<Call> calls()
    {
        QFile file(logPath());
        QList<Call> result;
        if (!file.open(QIODevice::ReadOnly))
            return result;
        for (const QByteArray& line : file.readAll().split('\n')) {
            const int tab = line.indexOf('\t');
            if (tab > 0)
                result.append(
                    {DWORD(line.left(tab).toULong()), systemSplit(QString::fromUtf8(line.mid(tab + 1))).mid(1)});
        }
        return result;
    }

    std::shared_ptr<IAutoLauncher> m_launcher = GetAutoLauncherImpl(AutoLauncherImplType::TaskScheduler);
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
    const std::vector<std::string> errors = capture.messages(google::GLOG_ERROR);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("Application add to startup is failed: ", 0), 0u) << errors[0];

    // The stand-in was ended, long before its 20 s were up.
    const QList<Call> made = calls();
    ASSERT_EQ(made.size(), 1);
    const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, made[0].processId);
    if (process) {
        EXPECT_EQ(WaitForSingleObject(process, 2000), WAIT_OBJECT_0);
        CloseHandle(process);
    }
}
