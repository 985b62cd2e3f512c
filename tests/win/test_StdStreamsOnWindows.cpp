// The console streams in a child process (helpers/StdStreamsChildOnWindows.cpp) whose
// standard output or error the suite hands it through CreateProcessW: a file, a pipe, or a
// console of its own.
#include "helpers/StdStreamsChild.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <windows.h>

#include <ostream>
#include <string>

namespace {

const QString s_child = QStringLiteral(ZQTUTIL_TEST_STD_STREAMS_CHILD);

// A handle closed when it goes out of scope.
class Handle
{
public:
    explicit Handle(HANDLE handle = nullptr) : m_handle(handle) {}
    ~Handle() { reset(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    HANDLE get() const { return m_handle; }
    HANDLE* receive() { return &m_handle; }
    void reset()
    {
        if (m_handle && m_handle != INVALID_HANDLE_VALUE)
            CloseHandle(m_handle);
        m_handle = nullptr;
    }

private:
    HANDLE m_handle;
};

// Wine's ntdll exports its version; Windows' does not.
bool runsUnderWine()
{
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

enum class Stream { Output, Error };

// Runs the child with `arguments`; with `target`, that handle is its standard output or error
// (the other two are the null device), else it gets a console of its own. Its exit code, or
// -1 when it did not start or end.
int runChild(const QString& arguments, HANDLE target, Stream stream)
{
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const Handle null(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
        OPEN_EXISTING, 0, nullptr));
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    DWORD flags = 0;
    if (target) {
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = null.get();
        startup.hStdOutput = stream == Stream::Output ? target : null.get();
        startup.hStdError = stream == Stream::Error ? target : null.get();
    } else {
        flags = CREATE_NEW_CONSOLE;
    }
    std::wstring commandLine =
        L"\"" + QDir::toNativeSeparators(s_child).toStdWString() + L"\" " + arguments.toStdWString();
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(
            nullptr, commandLine.data(), nullptr, nullptr, TRUE, flags, nullptr, nullptr, &startup, &process))
        return -1;
    const Handle processHandle(process.hProcess);
    const Handle threadHandle(process.hThread);
    DWORD code = 0;
    if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0 || !GetExitCodeProcess(process.hProcess, &code))
        return -1;
    return int(code);
}

std::ostream& operator<<(std::ostream& stream, Stream which)
{
    return stream << (which == Stream::Output ? "standard output" : "standard error");
}

class StdStreamsOnWindows : public ::testing::TestWithParam<Stream>
{
protected:
    const char* scenario() const { return GetParam() == Stream::Output ? "output" : "error"; }

    QTemporaryDir m_temp;
};

TEST_P(StdStreamsOnWindows, AFileGetsTheExactUtf8BytesWithoutAByteOrderMark)
{
    ASSERT_TRUE(m_temp.isValid());
    const QString path = m_temp.filePath("out.txt");
    {
        SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        const Handle file(CreateFileW(QDir::toNativeSeparators(path).toStdWString().c_str(), GENERIC_WRITE,
            FILE_SHARE_READ, &inherited, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_NE(file.get(), INVALID_HANDLE_VALUE);
        ASSERT_EQ(runChild(scenario(), file.get(), GetParam()), 0);
    }
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray(ZQtUtilTest::kStreamsChildText));
}

TEST_P(StdStreamsOnWindows, APipeGetsTheExactUtf8BytesWithoutAByteOrderMark)
{
    Handle reader;
    Handle writer;
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    ASSERT_TRUE(CreatePipe(reader.receive(), writer.receive(), &inherited, 0));
    ASSERT_TRUE(SetHandleInformation(reader.get(), HANDLE_FLAG_INHERIT, 0));
    // The text is far smaller than the pipe's buffer: the child ends before it is read.
    ASSERT_EQ(runChild(scenario(), writer.get(), GetParam()), 0);
    writer.reset();
    QByteArray bytes;
    char buffer[256];
    DWORD read = 0;
    while (ReadFile(reader.get(), buffer, sizeof(buffer), &read, nullptr) && read > 0)
        bytes.append(buffer, int(read));
    EXPECT_EQ(bytes, QByteArray(ZQtUtilTest::kStreamsChildText));
}

// A pipe whose reader has gone: the write fails, and is dropped.
TEST_P(StdStreamsOnWindows, APipeWithoutAReaderDropsTheText)
{
    Handle reader;
    Handle writer;
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    ASSERT_TRUE(CreatePipe(reader.receive(), writer.receive(), &inherited, 0));
    reader.reset();
    EXPECT_EQ(runChild(scenario(), writer.get(), GetParam()), 0);
}

// A standard handle closed at start: its value may go to a file the program opens later,
// which must not receive the console text.
TEST_P(StdStreamsOnWindows, AClosedHandleNeverWritesToTheFileThatGetsItsValue)
{
    ASSERT_TRUE(m_temp.isValid());
    QFile data(m_temp.filePath("data"));
    ASSERT_TRUE(data.open(QIODevice::WriteOnly));
    ASSERT_EQ(data.write("the application's data"), 22);
    data.close();
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const Handle target(CreateFileW(QDir::toNativeSeparators(m_temp.filePath("out.txt")).toStdWString().c_str(),
        GENERIC_WRITE, FILE_SHARE_READ, &inherited, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_NE(target.get(), INVALID_HANDLE_VALUE);

    const QString arguments = QStringLiteral("closed-%1 \"%2\"")
                                  .arg(QString::fromLatin1(scenario()), QDir::toNativeSeparators(m_temp.path()));
    ASSERT_EQ(runChild(arguments, target.get(), GetParam()), 0);
    QFile report(m_temp.filePath("report"));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    if (report.readAll() != "reused")
        GTEST_SKIP() << "the system gave the closed handle's value to none of 64 files";
    ASSERT_TRUE(data.open(QIODevice::ReadOnly));
    EXPECT_EQ(data.readAll(), "the application's data");
}

INSTANTIATE_TEST_SUITE_P(StdStreamsOnWindows, StdStreamsOnWindows, ::testing::Values(Stream::Output, Stream::Error),
    [](const ::testing::TestParamInfo<Stream>& info) { return info.param == Stream::Output ? "Output" : "Error"; });

// The text reaches the console as characters, whatever its code page: the child reads back
// what its screen shows.
TEST(StdStreamsOnWindowsConsole, AConsoleShowsTheCharacters)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString report = QDir::toNativeSeparators(temp.filePath("screen.txt"));
    ASSERT_EQ(runChild("console \"" + report + "\"", nullptr, Stream::Output), 0);
    QFile shown(report);
    ASSERT_TRUE(shown.open(QIODevice::ReadOnly));
    const QString screen = QString::fromUtf8(shown.readAll());
    // Seen with Wine 8 (its conhost without a window of its own).
    if (runsUnderWine() && screen.startsWith("no console screen buffer"))
        GTEST_SKIP() << "Wine's console for a new process has no screen buffer to read back (" << screen.toStdString()
                     << ")";
    EXPECT_EQ(screen.toStdString(), ZQtUtilTest::kStreamsChildText);
}

} // namespace
