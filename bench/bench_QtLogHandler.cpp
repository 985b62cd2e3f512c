// Qt messages routed into glog: a qWarning through the installed QtLogHandler beside
// LOG(WARNING) of the same prefixed text, both written by glog to log files, where each
// record must then read the same; and a message that the first context filter drops, in
// nanoseconds per message, which must write nothing.
#include "support/Comparison.h"
#include "support/Results.h"

#include <Util/QtLogHandler.h>

#include <QDir>
#include <QFile>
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

        // glog heads a new file with lines of its own: let it open the file before any count.
        LOG(WARNING) << "bench log opened";

        QtLogHandler& handler = QtLogHandler::GetInstance();
        handler.SetEnabledForwardIntoPreviousHandler(false);
        handler.AddFilter(QtLogHandler::ContextFilter([](QtMsgType, const QMessageLogContext& context, const QString&) {
            return !context.category || std::strcmp(context.category, "bench.dropped") != 0;
        }));
    }

    ~LogHost() { google::ShutdownGoogleLogging(); }

    // The size of the WARNING log so far.
    qint64 warningsSize() const
    {
        QFile file(warningsFile());
        return file.exists() ? file.size() : 0;
    }

    // What the WARNING log holds from `offset` on.
    std::string warningsFrom(qint64 offset) const
    {
        QFile file(warningsFile());
        if (!file.open(QIODevice::ReadOnly) || !file.seek(offset))
            return std::string();
        return file.readAll().toStdString();
    }

private:
    // glog opens the file at its first record, under a name of its own after the base.
    QString warningsFile() const
    {
        google::FlushLogFiles(google::GLOG_INFO);
        const QDir folder(m_folder.path());
        const QStringList names = folder.entryList({QStringLiteral("bench.1.*")}, QDir::Files, QDir::Name);
        return names.isEmpty() ? QString() : folder.filePath(names.last());
    }

    QTemporaryDir m_folder;
};

const LogHost& host()
{
    static LogHost s_host;
    return s_host;
}

// In release builds Qt passes no file and line, so the handler writes this prefix.
const std::string s_prefixedText = "undefined:0 decoder: late video frame in stream 2, dropped";

// The records a benchmark added to the WARNING log: how many, and whether each reads
// `s_prefixedText` after glog's own prefix.
std::string RecordsSince(qint64 start)
{
    const std::string text = host().warningsFrom(start);
    long long records = 0;
    long long others = 0;
    for (std::size_t line = 0; line < text.size();) {
        std::size_t end = text.find('\n', line);
        end = end == std::string::npos ? text.size() : end;
        const std::size_t message = text.find("] ", line);
        const bool expected = message < end && text.compare(message + 2, end - message - 2, s_prefixedText) == 0;
        ++(expected ? records : others);
        line = end + 1;
    }
    if (others > 0)
        return ZQtUtilBench::grouped(others) + " other records";
    return records == 0 ? std::string("nothing written")
                        : ZQtUtilBench::grouped(records) + " records: " + s_prefixedText;
}

template <class Write>
void WriteWarnings(benchmark::State& state, Write write)
{
    const qint64 start = host().warningsSize();
    for (auto _ : state)
        write();
    ZQtUtilBench::result(RecordsSince(start));
    state.SetItemsProcessed(state.iterations());
}

void BM_QtLogHandler_Warning(benchmark::State& state)
{
    WriteWarnings(state, [] { qWarning("decoder: late video frame in stream 2, dropped"); });
}

void BM_Glog_Warning(benchmark::State& state)
{
    WriteWarnings(state, [] { LOG(WARNING) << s_prefixedText; });
}

void BM_QtLogHandler_DroppedByFirstFilter(benchmark::State& state)
{
    const qint64 start = host().warningsSize();
    for (auto _ : state)
        qCWarning(droppedCategory, "decoder: late video frame in stream 2, dropped");
    ZQtUtilBench::result(RecordsSince(start));
    state.counters["per_message"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

ZQTUTIL_BENCH_COMPARE("qWarning through QtLogHandler into a glog file",
    ZQTUTIL_BENCH_RUN(BM_QtLogHandler_Warning).withIterations(recordsPerRun), "LOG(WARNING), direct glog",
    ZQTUTIL_BENCH_RUN(BM_Glog_Warning).withIterations(recordsPerRun), 1.15);
ZQTUTIL_BENCH_ABSOLUTE(
    "qWarning dropped by the first filter", ZQTUTIL_BENCH_RUN(BM_QtLogHandler_DroppedByFirstFilter), 150);
