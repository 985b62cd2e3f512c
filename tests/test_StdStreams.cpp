#include <Util/StdStreams.h>

#include "helpers/StdStreamsChild.h"
#include "support/QtVersions.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <tuple>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace {

std::string firstLine(const std::exception& e)
{
    const std::string what = e.what();
    return what.substr(0, what.find('\n'));
}

// A descriptor closed when it goes out of scope.
class Fd
{
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd() { reset(); }
    Fd(Fd&& other) noexcept : m_fd(other.release()) {}
    Fd& operator=(Fd&& other) noexcept
    {
        reset(other.release());
        return *this;
    }

    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

std::pair<Fd, Fd> makePipe()
{
    int fds[2] = {-1, -1};
    EXPECT_EQ(pipe2(fds, O_CLOEXEC), 0);
    return {Fd(fds[0]), Fd(fds[1])};
}

// Everything readable from `fd` until end of file, or (a terminal's master side) until
// the other side is gone.
QByteArray readToEnd(int fd)
{
    QByteArray bytes;
    for (;;) {
        pollfd watched{fd, POLLIN, 0};
        const int ready = poll(&watched, 1, 10000);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return bytes;
        char buffer[512];
        const ssize_t count = read(fd, buffer, sizeof buffer);
        if (count <= 0)
            return bytes;
        bytes.append(buffer, static_cast<int>(count));
    }
}

// Where one of the helper program's standard descriptors goes: onto `destination`, or
// closed if that is -1.
struct Placement
{
    int fd;
    int destination;
};

// The helper program with its standard descriptors placed as asked, its standard input on
// a pipe from the test unless placed otherwise, and its reports on a pipe to the test.
// `folder`, if given, is its second argument.
class StreamsChild
{
public:
    StreamsChild(const char* scenario, int targetFd, int destination)
        : StreamsChild(scenario, {{targetFd, destination}})
    {}

    StreamsChild(const char* scenario, const std::vector<Placement>& placements, const QByteArray& folder = {})
    {
        auto [inputRead, inputWrite] = makePipe();
        auto [reportRead, reportWrite] = makePipe();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // dup2 clears close-on-exec on the copies the child keeps.
        posix_spawn_file_actions_adddup2(&actions, inputRead.get(), STDIN_FILENO);
        for (const Placement& placement : placements) {
            if (placement.destination >= 0)
                posix_spawn_file_actions_adddup2(&actions, placement.destination, placement.fd);
            else
                posix_spawn_file_actions_addclose(&actions, placement.fd);
        }
        posix_spawn_file_actions_adddup2(&actions, reportWrite.get(), 3);
        QByteArray folderArgument = folder;
        char* argv[] = {const_cast<char*>(ZQTUTIL_TEST_STD_STREAMS_CHILD), const_cast<char*>(scenario),
            folder.isEmpty() ? nullptr : folderArgument.data(), nullptr};
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv, environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        m_input = std::move(inputWrite);
        m_report = std::move(reportRead);
    }

    ~StreamsChild()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            exitCode();
        }
    }

    bool started() const { return m_pid > 0; }

    std::string readReport()
    {
        std::string line;
        char c = 0;
        while (true) {
            pollfd watched{m_report.get(), POLLIN, 0};
            if (poll(&watched, 1, 10000) <= 0 || read(m_report.get(), &c, 1) != 1 || c == '\n')
                return line;
            line += c;
        }
    }

    void sendLine() { EXPECT_EQ(write(m_input.get(), "\n", 1), 1); }
    // Ends the child's standard input.
    void closeInput() { m_input.reset(); }

    // The exit code, or -1 if the child did not exit normally.
    int exitCode()
    {
        int status = 0;
        while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {}
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t m_pid = -1;
    Fd m_input;
    Fd m_report;
};

enum class Destination { File, Pipe, Terminal };

// Where a child's output goes: `childSide` is handed to the child, `testSide` is read.
struct Sink
{
    Fd childSide;
    Fd testSide;
};

Sink makeSink(Destination destination, const QTemporaryDir& folder)
{
    Sink sink;
    switch (destination) {
    case Destination::File: {
        const QByteArray path = QFile::encodeName(folder.filePath("output"));
        sink.childSide.reset(open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
        sink.testSide.reset(open(path.constData(), O_RDONLY | O_CLOEXEC));
        break;
    }
    case Destination::Pipe:
        std::tie(sink.testSide, sink.childSide) = makePipe();
        break;
    case Destination::Terminal: {
        int master = -1;
        int slave = -1;
        EXPECT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        fcntl(master, F_SETFD, FD_CLOEXEC);
        fcntl(slave, F_SETFD, FD_CLOEXEC);
        // Raw: the bytes arrive as written, without the line discipline's "\n" -> "\r\n".
        termios settings{};
        tcgetattr(slave, &settings);
        cfmakeraw(&settings);
        tcsetattr(slave, TCSANOW, &settings);
        sink.testSide.reset(master);
        sink.childSide.reset(slave);
        break;
    }
    }
    EXPECT_GE(sink.childSide.get(), 0);
    EXPECT_GE(sink.testSide.get(), 0);
    return sink;
}

} // namespace

TEST(ConsoleOutputStream, RefusesStreamsOtherThanStandardOutputAndError)
{
    try {
        ConsoleOutputStream stream(stdin);
        FAIL() << "stdin accepted";
    } catch (const std::invalid_argument& e) {
        EXPECT_EQ(firstLine(e), "Invalid output stream");
    }

    QTemporaryDir folder;
    FILE* file = std::fopen(QFile::encodeName(folder.filePath("file")).constData(), "w");
    ASSERT_NE(file, nullptr);
    try {
        ConsoleOutputStream stream(file);
        ADD_FAILURE() << "a file accepted";
    } catch (const std::invalid_argument& e) {
        EXPECT_EQ(firstLine(e), "Invalid output stream");
    }
    std::fclose(file);
}

TEST(QtStdStreamsInitializer, PointersAreSetOnlyWhileItLives)
{
    EXPECT_EQ(qinPtr, nullptr);
    EXPECT_EQ(qoutPtr, nullptr);
    EXPECT_EQ(qerrPtr, nullptr);
    {
        QtStdStreamsInitializer streams;
        ASSERT_NE(qinPtr, nullptr);
        ASSERT_NE(qoutPtr, nullptr);
        ASSERT_NE(qerrPtr, nullptr);
        EXPECT_NE(static_cast<QTextStream*>(qoutPtr), static_cast<QTextStream*>(qerrPtr));
        EXPECT_EQ(qinPtr->device()->openMode(), QIODevice::ReadWrite);
        EXPECT_EQ(qoutPtr->device()->openMode(), QIODevice::WriteOnly);
    }
    EXPECT_EQ(qinPtr, nullptr);
    EXPECT_EQ(qoutPtr, nullptr);
    EXPECT_EQ(qerrPtr, nullptr);
}

struct WriteCase
{
    const char* name;
    const char* scenario;
    int childFd;
    Destination destination;
    QByteArray expected;
};

void PrintTo(const WriteCase& row, std::ostream* os)
{
    *os << row.name;
}

class ConsoleStreamWrites : public ::testing::TestWithParam<WriteCase>
{
};

// The exact bytes: UTF-8, no byte-order mark, no line end added; the QString goes out at
// once, past text still sitting in the text stream's buffer.
TEST_P(ConsoleStreamWrites, ArriveAsExactUtf8)
{
    const WriteCase& row = GetParam();
    QTemporaryDir folder;
    Sink sink = makeSink(row.destination, folder);
    StreamsChild child(row.scenario, row.childFd, sink.childSide.get());
    ASSERT_TRUE(child.started());
    sink.childSide.reset(); // the child holds the only writer now, so its exit ends the output

    // A file has no end to wait for: it is read once the child is gone.
    const bool file = row.destination == Destination::File;
    QByteArray bytes = file ? QByteArray() : readToEnd(sink.testSide.get());
    EXPECT_EQ(child.exitCode(), 0);
    if (file)
        bytes = readToEnd(sink.testSide.get());
    EXPECT_EQ(bytes.toHex(' '), row.expected.toHex(' '));
}

const QByteArray s_text(ZQtUtilTest::kStreamsChildText);
// QTextStream reads a C string as Latin-1 on Qt 5 (each UTF-8 byte becomes a character of
// its own) and as UTF-8 on Qt 6; it writes UTF-8 on both.
const QByteArray s_textThroughTheBuffer =
    ZQtUtilTest::byQtVersion(QString::fromLatin1(s_text), QString::fromUtf8(s_text)).toUtf8();

INSTANTIATE_TEST_SUITE_P(StdStreams, ConsoleStreamWrites,
    ::testing::Values(WriteCase{"OutputToFile", "output", STDOUT_FILENO, Destination::File, s_text},
        WriteCase{"OutputToPipe", "output", STDOUT_FILENO, Destination::Pipe, s_text},
        WriteCase{"OutputToTerminal", "output", STDOUT_FILENO, Destination::Terminal, s_text},
        WriteCase{"ErrorToFile", "error", STDERR_FILENO, Destination::File, s_text},
        WriteCase{"ErrorToPipe", "error", STDERR_FILENO, Destination::Pipe, s_text},
        WriteCase{"ErrorToTerminal", "error", STDERR_FILENO, Destination::Terminal, s_text},
        WriteCase{"BufferedAfterDirectToFile", "buffered", STDOUT_FILENO, Destination::File, "c12b"},
        WriteCase{"BufferedAfterDirectToPipe", "buffered", STDOUT_FILENO, Destination::Pipe, "c12b"},
        WriteCase{"BufferedAfterDirectToTerminal", "buffered", STDOUT_FILENO, Destination::Terminal, "c12b"},
        WriteCase{"CStringToFile", "cstring", STDOUT_FILENO, Destination::File, s_textThroughTheBuffer}),
    [](const ::testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.name); });

TEST(ConsoleOutputStream, ClosedStandardOutputIsNoConsoleAndDropsWrites)
{
    QTemporaryDir folder;
    Sink sink = makeSink(Destination::Pipe, folder);
    StreamsChild child("closed", STDOUT_FILENO, sink.childSide.get());
    ASSERT_TRUE(child.started());
    sink.childSide.reset();
    EXPECT_EQ(child.readReport(), "survived");
    EXPECT_EQ(readToEnd(sink.testSide.get()), QByteArray());
    EXPECT_EQ(child.exitCode(), 0);
}

// A stream redirected to a device that is always full: every write fails, and is dropped.
TEST(ConsoleOutputStream, FullDeviceDropsWrites)
{
    for (const auto& [scenario, fd] : {std::pair{"output", STDOUT_FILENO}, std::pair{"error", STDERR_FILENO}}) {
        SCOPED_TRACE(scenario);
        Fd full(open("/dev/full", O_WRONLY | O_CLOEXEC));
        ASSERT_GE(full.get(), 0);
        StreamsChild child(scenario, fd, full.get());
        ASSERT_TRUE(child.started());
        EXPECT_EQ(child.exitCode(), 0);
    }
}

// A child started with one standard descriptor closed, whose next file would take its
// number; `withoutNullDevice`: the null device cannot be opened, so nothing can take the
// descriptor's place.
struct ClosedCase
{
    int closedFd;
    bool withoutNullDevice;
};

void PrintTo(const ClosedCase& row, std::ostream* os)
{
    *os << "descriptor " << row.closedFd << (row.withoutNullDevice ? ", no null device" : "");
}

std::string closedCaseName(const ::testing::TestParamInfo<ClosedCase>& info)
{
    const char* const names[] = {"Input", "Output", "Error"};
    return std::string(names[info.param.closedFd]) + (info.param.withoutNullDevice ? "WithoutTheNullDevice" : "");
}

class ClosedStandardDescriptor : public ::testing::TestWithParam<ClosedCase>
{
};

// The application's own file must not receive the console text, nor be read as input.
TEST_P(ClosedStandardDescriptor, KeepsTheApplicationsFilesApart)
{
    const ClosedCase& row = GetParam();
    QTemporaryDir folder;
    QFile data(folder.filePath("data"));
    ASSERT_TRUE(data.open(QIODevice::WriteOnly));
    ASSERT_EQ(data.write("the application's data"), 22);
    data.close();
    QFile standIn(folder.filePath("null"));
    ASSERT_TRUE(standIn.open(QIODevice::WriteOnly));
    standIn.close();
    // The other standard outputs go to a file of the test, away from its own output.
    const Sink others = makeSink(Destination::File, folder);
    std::vector<Placement> placements;
    for (const int fd : {STDOUT_FILENO, STDERR_FILENO})
        placements.push_back({fd, fd == row.closedFd ? -1 : others.childSide.get()});
    if (row.closedFd == STDIN_FILENO)
        placements.push_back({STDIN_FILENO, -1});

    StreamsChild child(row.withoutNullDevice ? "data-nonull" : "data", placements, QFile::encodeName(folder.path()));
    ASSERT_TRUE(child.started());
    child.closeInput();
    const std::string report = child.readReport();
    if (report == "no mount")
        GTEST_SKIP() << "mounting not permitted here";
    EXPECT_EQ(report, "read: ");
    EXPECT_EQ(child.exitCode(), 0);
    ASSERT_TRUE(data.open(QIODevice::ReadOnly));
    EXPECT_EQ(data.readAll(), "the application's data");
}

INSTANTIATE_TEST_SUITE_P(StdStreams, ClosedStandardDescriptor,
    ::testing::Values(ClosedCase{STDIN_FILENO, false}, ClosedCase{STDOUT_FILENO, false},
        ClosedCase{STDERR_FILENO, false}, ClosedCase{STDIN_FILENO, true}, ClosedCase{STDOUT_FILENO, true},
        ClosedCase{STDERR_FILENO, true}),
    closedCaseName);

struct FailedWriteCase
{
    const char* name;
    Destination destination;
    const char* scenario;
    std::string report;
};

void PrintTo(const FailedWriteCase& row, std::ostream* os)
{
    *os << row.name;
}

class ConsoleStreamFailedWrite : public ::testing::TestWithParam<FailedWriteCase>
{
};

// What tells a console from a redirected stream here: a console that cannot take the
// text is an error, a redirected stream drops it. A pipe without a reader ends no process,
// whatever it does with SIGPIPE, and leaves that as it was.
TEST_P(ConsoleStreamFailedWrite, ThrowsOnlyOnAConsole)
{
    QTemporaryDir folder;
    Sink sink = makeSink(GetParam().destination, folder);
    StreamsChild child(GetParam().scenario, STDOUT_FILENO, sink.childSide.get());
    ASSERT_TRUE(child.started());
    sink.childSide.reset();
    ASSERT_EQ(child.readReport(), "ready");

    sink.testSide.reset(); // hangs the terminal up, or leaves the pipe without a reader
    child.sendLine();
    EXPECT_EQ(child.readReport(), GetParam().report);
    EXPECT_EQ(child.exitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(StdStreams, ConsoleStreamFailedWrite,
    ::testing::Values(
        FailedWriteCase{"Terminal", Destination::Terminal, "hangup", "threw: Failed to write to console, none pending"},
        FailedWriteCase{"Pipe", Destination::Pipe, "hangup", "wrote, none pending"},
        FailedWriteCase{
            "PipeWithAHandler", Destination::Pipe, "hangup-handler", "wrote, handler called 0 times, still installed"},
        FailedWriteCase{"PipeWithOnePending", Destination::Pipe, "hangup-pending", "wrote, SIGPIPE pending"}),
    [](const ::testing::TestParamInfo<FailedWriteCase>& info) { return std::string(info.param.name); });
