// zqtutil-test-std-streams-child SCENARIO [FOLDER]: writes through the console streams
// with its standard descriptors wherever the test put them, and reports on descriptor 3.
// SIGPIPE keeps its default disposition unless a scenario says otherwise.
//
//   output          *qoutPtr << text
//   error           *qerrPtr << text
//   buffered        inherited insertions into qout around QString insertions
//   cstring         *qoutPtr << text as a C string (an inherited insertion)
//   closed          closes standard output first, then *qoutPtr << text; reports "survived"
//   hangup          reports "ready", waits for a line on standard input, then *qoutPtr <<
//                   text; reports "wrote" or "threw: <the exception's first line>", then
//                   whether a SIGPIPE is pending
//   hangup-handler  hangup with a SIGPIPE handler of the program's own; reports how often
//                   it ran and whether it is still installed
//   hangup-pending  hangup with SIGPIPE blocked and one raised by the program before
//   data FOLDER     (started with a standard descriptor closed) makes the streams, opens
//                   FOLDER/data as the application's own file, writes through every stream
//                   both ways, reads standard input; reports "read: <what qin read>"
//   data-nonull FOLDER  the same, with the file FOLDER/null mounted read-only over
//                   /dev/null in a mount namespace of its own, so that nothing can take
//                   the closed descriptor's place; reports "no mount" where mounting is
//                   not permitted
//
// `text` is kStreamsChildText (helpers/StdStreamsChild.h).
#include "helpers/StdStreamsChild.h"

#include <Util/StdStreams.h>

#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <stdexcept>
#include <string>
#include <sys/mount.h>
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

bool sigpipePending()
{
    sigset_t pending;
    sigpending(&pending);
    return sigismember(&pending, SIGPIPE) == 1;
}

volatile std::sig_atomic_t s_handlerCalls = 0;

void countSigpipe(int)
{
    ++s_handlerCalls;
}

void hangup(const std::string& scenario)
{
    if (scenario == "hangup-handler") {
        std::signal(SIGPIPE, countSigpipe);
    } else if (scenario == "hangup-pending") {
        sigset_t sigpipe;
        sigemptyset(&sigpipe);
        sigaddset(&sigpipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &sigpipe, nullptr);
        raise(SIGPIPE);
    }
    QtStdStreamsInitializer streams;
    report("ready");
    waitForLine();
    std::string outcome;
    try {
        *qoutPtr << text();
        outcome = "wrote";
    } catch (const std::logic_error& e) {
        const std::string what = e.what();
        outcome = "threw: " + what.substr(0, what.find('\n'));
    }
    if (scenario == "hangup-handler") {
        struct sigaction now = {};
        sigaction(SIGPIPE, nullptr, &now);
        outcome += ", handler called " + std::to_string(s_handlerCalls) + " times, "
            + (now.sa_handler == countSigpipe ? "still installed" : "gone");
    } else {
        outcome += sigpipePending() ? ", SIGPIPE pending" : ", none pending";
    }
    report(outcome);
}

// A null device that cannot be opened for writing, as in a container without one. Opens
// nothing itself: the closed descriptor must stay the lowest free one.
bool hideNullDevice(const std::string& folder)
{
    const std::string standIn = folder + "/null";
    return unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
        && mount(standIn.c_str(), "/dev/null", nullptr, MS_BIND, nullptr) == 0
        && mount(nullptr, "/dev/null", nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

// The application's own file opened after the streams were made: it gets the lowest free
// descriptor, which is a closed standard one unless the streams took that number.
void data(const std::string& folder, bool withoutNullDevice)
{
    if (withoutNullDevice && !hideNullDevice(folder)) {
        report("no mount");
        return;
    }
    QtStdStreamsInitializer streams;
    const int file = open((folder + "/data").c_str(), O_RDWR | O_CLOEXEC);
    *qoutPtr << text();
    *qerrPtr << text();
    *qoutPtr << 1 << " buffered";
    *qerrPtr << 2 << " buffered";
    qoutPtr->flush();
    qerrPtr->flush();
    report("read: " + qinPtr->readAll().toStdString());
    close(file);
}

} // namespace

int main(int argc, char** argv)
{
    const std::string scenario = argc > 1 ? argv[1] : "";
    if (scenario.rfind("hangup", 0) == 0) {
        hangup(scenario);
        return 0;
    }
    if (scenario == "data" || scenario == "data-nonull") {
        if (argc < 3)
            return 2;
        data(argv[2], scenario == "data-nonull");
        return 0;
    }
    if (scenario == "closed")
        close(STDOUT_FILENO);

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
    } else {
        return 2;
    }
    return 0;
}
