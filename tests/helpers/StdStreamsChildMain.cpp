// zqtutil-test-std-streams-child SCENARIO: writes through the console streams with its
// standard output or error wherever the test put them, and reports on descriptor 3.
//
//   output    *qoutPtr << text
//   error     *qerrPtr << text
//   buffered  inherited insertions into qout around QString insertions
//   cstring   *qoutPtr << text as a C string (an inherited insertion)
//   closed    closes standard output first, then *qoutPtr << text; reports "survived"
//   hangup    reports "ready", waits for a line on standard input, then *qoutPtr << text;
//             reports "wrote" or "threw: <the exception's first line>"
//
// `text` is kStreamsChildText (helpers/StdStreamsChild.h).
#include "helpers/StdStreamsChild.h"

#include <Util/StdStreams.h>

#include <csignal>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

constexpr int reportFd = 3;

void report(const std::string& line)
{
    const std::string text = line + '\n';
    [[maybe_unused]] const ssize_t written = write(reportFd, text.data(), text.size());
}

void waitForLine()
{
    char c = 0;
    while (read(STDIN_FILENO, &c, 1) == 1 && c != '\n') {}
}

QString text()
{
    return QString::fromUtf8(ZQtUtilTest::kStreamsChildText);
}

} // namespace

int main(int argc, char** argv)
{
    const std::string scenario = argc > 1 ? argv[1] : "";
    if (scenario == "closed")
        close(STDOUT_FILENO);
    // A write into a pipe nobody reads must fail as a write, not end the program.
    std::signal(SIGPIPE, SIG_IGN);

    QtStdStreamsInitializer streams;
    if (scenario == "output" || scenario == "closed") {
        *qoutPtr << text();
        if (scenario == "closed")
            report("survived");
    } else if (scenario == "error") {
        *qerrPtr << text();
    } else if (scenario == "buffered") {
        *qoutPtr << 1;
        *qoutPtr << 2 << QString("b");
        *qoutPtr << QString("c");
    } else if (scenario == "cstring") {
        *qoutPtr << ZQtUtilTest::kStreamsChildText;
    } else if (scenario == "hangup") {
        report("ready");
        waitForLine();
        try {
            *qoutPtr << text();
            report("wrote");
        } catch (const std::logic_error& e) {
            const std::string what = e.what();
            report("threw: " + what.substr(0, what.find('\n')));
        }
    } else {
        return 2;
    }
    return 0;
}
