// A host's whole life with the message handler: a Qt warning before the first
// GetInstance(), one after it, and one after the handler's instance is gone at shutdown.
// glog writes to standard error; what reaches the host's own handler is printed on
// standard output as "forwarded: <text>".
#include <Util/QtLogHandler.h>

#include <glog/logging.h>

#include <cstdio>

namespace {

void hostHandler(QtMsgType, const QMessageLogContext&, const QString& text)
{
    std::printf("forwarded: %s\n", qPrintable(text));
    std::fflush(stdout);
}

// Built before the handler's instance, so destroyed after it.
struct AfterShutdown
{
    ~AfterShutdown() { qWarning("after shutdown"); }
};

} // namespace

int main(int, char** argv)
{
    google::InitGoogleLogging(argv[0]);
    FLAGS_logtostderr = true;
    static AfterShutdown afterShutdown;

    qInstallMessageHandler(hostHandler);
    qWarning("before first use");
    Zelvan::Util::QtLogHandler::GetInstance();
    qWarning("after first use");

    google::ShutdownGoogleLogging();
    return 0;
}
