// Qt messages routed into glog: a qWarning through the installed QtLogHandler beside
// LOG(WARNING) of the same prefixed text, both written by glog to log files; and a
// message that the first context filter drops, in nanoseconds per message.
#include "support/Comparison.h"

#include <Util/QtLogHandler.h>

#include <QDir>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <glog/logging.h>

#include <cstring>
#include <string>

using Zelvan::Util::QtLogHandler;

namespace {

Q_LOGGING_CATEGORY(droppedCategory, "bench.dropped")

// Each benchmark writes this many records: enough for a steady figure, little disk.
constexpr int recordsPerRun = 100000;

// What a host does at start-up: glog writing every severity to files in a folder of its
// own, then the message handler with a filter and without Qt's own output.
class LogHost
{
public:
    LogHost()
    {
        google::InitGoogleLogging("bench_QtLogHandler");
        FLAGS_logtostderr = false;
        for (const google::LogSeverity severity : {google::GLOG_INFO, google::GLOG_WARNING, google::GLOG_ERROR}) {
            const QString base = QDir(m_folder.path()).filePath(QStringLiteral("bench.%1.").arg(severity));
            google::SetLogDestination(severity, base.toUtf8().constData());
        }

        QtLogHandler& handler = QtLogHandler::GetInstance();
        handler.SetEnabledForwardIntoPreviousHandler(false);
        handler.AddFilter(QtLogHandler::ContextFilter([](QtMsgType, const QMessageLogContext& context, const QString&) {
            return !context.category || std::strcmp(context.category, "bench.dropped") != 0;
        }));
    }

    ~LogHost() { google::ShutdownGoogleLogging(); }

private:
    QTemporaryDir m_folder;
};

void setUpHost()
{
    static LogHost s_host;
}

// In release builds Qt passes no file and line, so the handler writes this prefix.
const std::string s_prefixedText = "undefined:0 decoder: late video frame in stream 2, dropped";

void BM_QtLogHandler_Warning(benchmark::State& state)
{
    setUpHost();
    for (auto _ : state)
        qWarning("decoder: late video frame in stream 2, dropped");
    state.SetItemsProcessed(state.iterations());
}

void BM_Glog_Warning(benchmark::State& state)
{
    setUpHost();
    for (auto _ : state)
        LOG(WARNING) << s_prefixedText;
    state.SetItemsProcessed(state.iterations());
}

void BM_QtLogHandler_DroppedByFirstFilter(benchmark::State& state)
{
    setUpHost();
    for (auto _ : state)
        qCWarning(droppedCategory, "decoder: late video frame in stream 2, dropped");
    state.counters["per_message"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_QtLogHandler_Warning)->Iterations(recordsPerRun)->Unit(benchmark::kNanosecond)->UseRealTime();
BENCHMARK(BM_Glog_Warning)->Iterations(recordsPerRun)->Unit(benchmark::kNanosecond)->UseRealTime();
BENCHMARK(BM_QtLogHandler_DroppedByFirstFilter)->Unit(benchmark::kNanosecond)->UseRealTime();

ZQTUTIL_BENCH_COMPARE("qWarning through QtLogHandler into a glog file", "BM_QtLogHandler_Warning",
    "LOG(WARNING), direct glog", "BM_Glog_Warning", 1.15);
ZQTUTIL_BENCH_ABSOLUTE("qWarning dropped by the first filter", "BM_QtLogHandler_DroppedByFirstFilter", 150);
