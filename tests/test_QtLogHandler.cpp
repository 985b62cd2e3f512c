/*
 * Checks what happens to a Qt message between the moment it is sent and its two destinations, a
 * glog record and the handler that was installed earlier. The fixture stacks the routing handler
 * on recordForwarded and captures glog's output, so a test sends a message and compares both ends.
 * The routing handler is one object for the whole process, so SetUp and TearDown reset its
 * switches and its installation around each test, while added filters stay and are disarmed
 * through a shared flag. Two tests leave this pattern: one reads a real glog file written by
 * several threads, the other runs a host program to observe first use and shutdown.
 */
#include <Util/QtLogHandler.h>

#include "support/LogCapture.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>

#include <glog/logging.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

using Zelvan::Util::QtLogHandler;
using ZQtUtilTest::LogCapture;

namespace {

Q_LOGGING_CATEGORY(testCategory, "zqtutil.test")

// What reached the handler that was installed before ours.
struct Forwarded
{
    QtMsgType type;
    // An owned copy, because the context carries only a bare char pointer. A null pointer becomes
    // a null string.
    QString file;
    int line;
    QString text;
};

// Guards s_forwarded, which eight threads append to at once in ManyThreadsWriteWholeLines.
std::mutex s_forwardedMutex;
std::vector<Forwarded> s_forwarded;

void recordForwarded(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    const std::lock_guard<std::mutex> lock(s_forwardedMutex);
    s_forwarded.push_back({type, QString::fromUtf8(context.file), context.line, text});
}

// Returns a copy taken under the lock, so a test can index the result without holding the mutex.
std::vector<Forwarded> forwarded()
{
    const std::lock_guard<std::mutex> lock(s_forwardedMutex);
    return s_forwarded;
}

// Another application handler, for what lies on top of or below ours.
std::atomic<int> s_otherCalls{0};
// Only counts and passes nothing on, so forwarded() stays empty while this handler is the previous
// one.
void otherHandler(QtMsgType, const QMessageLogContext&, const QString&)
{
    ++s_otherCalls;
}

// Reads the handler by swapping it out and back in, since the install function is what returns the
// present one. Between the two calls Qt's default handler is in place, so a message from another
// thread would bypass the tests; call it only while no other thread logs.
QtMessageHandler currentHandler()
{
    const QtMessageHandler current = qInstallMessageHandler(nullptr);
    qInstallMessageHandler(current);
    return current;
}

// The routing handler installed over recordForwarded, with default flags and real glog
// output captured. Filters stay for the life of the process, so the ones a test adds
// through addContextFilter / addTextFilter let everything pass once it is over.
class QtLogHandlerTest : public ::testing::Test
{
protected:
    // The order matters. Install() does nothing while installed and otherwise remembers the
    // handler it finds, so ours is taken out first, recordForwarded put in place, and ours
    // installed on top of it. The switches are set each time because a previous test may have left
    // them off.
    void SetUp() override
    {
        handler().Uninstall();
        qInstallMessageHandler(recordForwarded);
        handler().Install();
        handler().SetEnabledForwardIntoPreviousHandler(true);
        handler().SetEnabledLogFileNameAndLineNumber(true);
        // Cleared last, so that a test counts only its own messages.
        const std::lock_guard<std::mutex> lock(s_forwardedMutex);
        s_forwarded.clear();
    }

    // The filters are disarmed first, since they may refer to locals of the test that has just
    // ended. Uninstall() then puts recordForwarded back and the null handler returns Qt to its
    // default; in the opposite order recordForwarded would stay installed.
    void TearDown() override
    {
        *m_filtersActive = false;
        handler().Uninstall();
        qInstallMessageHandler(nullptr);
    }

    static QtLogHandler& handler() { return QtLogHandler::GetInstance(); }

    // Wraps the filter so that it can be switched off but not removed. The wrapper owns a share of
    // the flag, which therefore outlives the fixture, and the short circuit means a disarmed
    // filter is not even called, so its captured references are no longer touched.
    void addContextFilter(QtLogHandler::ContextFilter filter)
    {
        handler().AddFilter(QtLogHandler::ContextFilter(
            [active = m_filtersActive, filter](QtMsgType type, const QMessageLogContext& context, const QString& text) {
                return !*active || filter(type, context, text);
            }));
    }

    // The same wrapping as in addContextFilter, for filters that see only the text.
    void addTextFilter(QtLogHandler::TextFilter filter)
    {
        handler().AddFilter(QtLogHandler::TextFilter(
            [active = m_filtersActive, filter](const QString& text) { return !*active || filter(text); }));
    }

    LogCapture m_log;
    // A new flag for each fixture object, so disarming one test's filters leaves those of the next
    // alone. Atomic because messages, and with them the filters, can come from several threads.
    std::shared_ptr<std::atomic<bool>> m_filtersActive = std::make_shared<std::atomic<bool>>(true);
};

TEST_F(QtLogHandlerTest, PrefixesTheRecordAndForwardsTheMessageUnchanged)
{
    QMessageLogger(nullptr, 0, nullptr).warning("plain %s", "x");

    const auto records = m_log.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].severity, google::GLOG_WARNING);
    EXPECT_EQ(records[0].message, "undefined:0 plain x");
    EXPECT_EQ(records[0].file, "QtLogHandler.cpp") << "glog names the routing code, not the message's source";

    const auto seen = forwarded();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].type, QtWarningMsg);
    EXPECT_EQ(seen[0].text, "plain x");
}

TEST_F(QtLogHandlerTest, PrefixIsTheMessagesFileAndLine)
{
    QMessageLogger("src/player/Decoder.cpp", 123, "decode").warning("late frame");
    // A negative line number is printed as it is, without any range check.
    QMessageLogger("a.cpp", -5, nullptr).warning("odd line");
    // glog gets the whole text, a U+0000 written as \0; the forwarded text is unchanged.
    const QString withZero = QStringLiteral("kept") + QChar(0) + QStringLiteral("after");
    // Sent as a finished QString, because a printf-style "%s" would end at the U+0000.
    qt_message_output(QtWarningMsg, QMessageLogContext("b.cpp", 7, nullptr, nullptr), withZero);
    // The literal is split after \x9F because the following "e" is a hex digit and would otherwise
    // be read as part of the escape.
    QMessageLogger(nullptr, 0, nullptr)
        .warning("%s",
            "Gr\xC3\xBC\xC3\x9F"
            "e \xE6\x97\xA5");

    EXPECT_EQ(m_log.messages(google::GLOG_WARNING),
        (std::vector<std::string>{"src/player/Decoder.cpp:123 late frame", "a.cpp:-5 odd line", "b.cpp:7 kept\\0after",
            "undefined:0 Gr\xC3\xBC\xC3\x9F"
            "e \xE6\x97\xA5"}));
    const auto seen = forwarded();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].file, "src/player/Decoder.cpp");
    EXPECT_EQ(seen[0].line, 123);
    EXPECT_EQ(seen[0].text, "late frame");
    EXPECT_EQ(seen[2].text, withZero);
}

TEST_F(QtLogHandlerTest, WithoutPrefixTheRecordIsTheText)
{
    // Turning the prefix off also removes the blank after it. SetUp turns it on again for the next
    // test.
    handler().SetEnabledLogFileNameAndLineNumber(false);
    QMessageLogger("src/a.cpp", 5, nullptr).warning("%s", "only \xC3\xA9");
    EXPECT_EQ(m_log.messages(google::GLOG_WARNING), (std::vector<std::string>{"only \xC3\xA9"}));
}

TEST_F(QtLogHandlerTest, ATextWithNulsIsLoggedWholeWithEachEscaped)
{
    const QChar nul(0);
    // NULs in the middle, at the start, at the end, doubled, and as the whole text. The two in
    // "two" become two separate \0 pairs, and the é behind them arrives as the UTF-8 bytes C3 A9.
    const std::pair<QString, std::string> texts[] = {
        {QStringLiteral("visible") + nul + QStringLiteral("after"), "visible\\0after"},
        {nul + QStringLiteral("first"), "\\0first"},
        {QStringLiteral("last") + nul, "last\\0"},
        {QStringLiteral("two") + nul + nul + QStringLiteral("\xE9"), "two\\0\\0\xC3\xA9"},
        {QString(nul), "\\0"},
    };
    handler().SetEnabledLogFileNameAndLineNumber(false);
    std::vector<std::string> expected;
    for (const auto& [text, record] : texts) {
        qt_message_output(QtWarningMsg, QMessageLogContext(), text);
        expected.push_back(record);
    }
    EXPECT_EQ(m_log.messages(google::GLOG_WARNING), expected);
}

TEST_F(QtLogHandlerTest, SeverityFollowsTheMessageType)
{
    // Fatal messages map to ERROR and not to glog's FATAL, which would end the process while the
    // record is written, before the test could look at the forwarded message.
    const struct
    {
        QtMsgType type;
        google::LogSeverity severity;
    } cases[] = {
        {QtDebugMsg, google::GLOG_INFO},
        {QtInfoMsg, google::GLOG_INFO},
        {QtWarningMsg, google::GLOG_WARNING},
        {QtCriticalMsg, google::GLOG_ERROR},
        {QtFatalMsg, google::GLOG_ERROR},
    };
    // Called as Qt calls it; through qt_message_output a fatal message would abort after
    // the handler returned.
    const QtMessageHandler routing = currentHandler();
    std::vector<int> lines;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // Records add up over the loop, so each case is measured against the count just before its
        // call.
        const size_t before = m_log.records().size();
        routing(c.type, QMessageLogContext(nullptr, 0, nullptr, nullptr), QStringLiteral("typed"));
        const auto records = m_log.records();
        ASSERT_EQ(records.size(), before + 1);
        EXPECT_EQ(records.back().severity, c.severity);
        EXPECT_EQ(records.back().message, "undefined:0 typed");
        lines.push_back(records.back().line);
    }
    EXPECT_EQ(forwarded().size(), std::size(cases));
    // One source line per severity in the routing code.
    EXPECT_EQ(lines[0], lines[1]);
    EXPECT_EQ(lines[3], lines[4]);
    // With source lines such as 10, 10, 20, 30, 30 the set keeps 10, 20 and 30, hence three.
    EXPECT_EQ(std::set<int>(lines.begin(), lines.end()).size(), 3u);
}

TEST_F(QtLogHandlerTest, CategorisedMessagesAreRouted)
{
    // The expected "undefined:0" needs a build in which Qt's logging macros leave out file and
    // line, that is, without QT_MESSAGELOGCONTEXT. With it, the prefix would name this source
    // file.
    qCWarning(testCategory, "from a category");
    // QDebug puts the blank between the two items and sends the message when the temporary is
    // destroyed at the end of the statement.
    qCCritical(testCategory) << "streamed" << 42;
    EXPECT_EQ(m_log.messages(google::GLOG_WARNING), (std::vector<std::string>{"undefined:0 from a category"}));
    EXPECT_EQ(m_log.messages(google::GLOG_ERROR), (std::vector<std::string>{"undefined:0 streamed 42"}));
}

TEST_F(QtLogHandlerTest, UnknownTypesAreForwardedOnly)
{
    // Qt itself drops types it does not know when they come in the default category.
    // 5: past the last message type, yet a value QtMsgType can hold (0 to 7).
    qt_message_output(QtMsgType(5), QMessageLogContext(nullptr, 0, nullptr, "zqtutil.test"), QStringLiteral("odd"));
    EXPECT_TRUE(m_log.records().empty());
    const auto seen = forwarded();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(int(seen[0].type), 5);
    EXPECT_EQ(seen[0].text, "odd");
}

TEST_F(QtLogHandlerTest, ForwardingCanBeSwitchedOff)
{
    handler().SetEnabledForwardIntoPreviousHandler(false);
    qWarning("kept to the log");
    EXPECT_EQ(m_log.messages(google::GLOG_WARNING).size(), 1u);
    EXPECT_TRUE(forwarded().empty());
}

TEST_F(QtLogHandlerTest, ContextFiltersRunFirstAndInOrder)
{
    std::vector<std::string> calls;
    // Captures by reference are fine here because the wrapper stops calling the filter once the
    // test is over.
    addContextFilter([&](QtMsgType type, const QMessageLogContext& context, const QString& text) {
        calls.push_back("context 1: " + text.toStdString());
        EXPECT_EQ(type, QtWarningMsg);
        EXPECT_STREQ(context.category, "zqtutil.test");
        return text != "stop at 1";
    });
    addContextFilter([&](QtMsgType, const QMessageLogContext&, const QString& text) {
        calls.push_back("context 2: " + text.toStdString());
        return text != "stop at 2";
    });
    addTextFilter([&](const QString& text) {
        calls.push_back("text: " + text.toStdString());
        return text != "stop at text";
    });

    for (const char* text : {"stop at 1", "stop at 2", "stop at text", "passes"})
        qCWarning(testCategory, "%s", text);

    // The four messages cause one, two, three and three calls, nine in all: a filter that returns
    // false ends the walk, so the filters after it do not see the text.
    EXPECT_EQ(calls,
        (std::vector<std::string>{"context 1: stop at 1", "context 1: stop at 2", "context 2: stop at 2",
            "context 1: stop at text", "context 2: stop at text", "text: stop at text", "context 1: passes",
            "context 2: passes", "text: passes"}));
    EXPECT_EQ(m_log.messages(google::GLOG_WARNING), (std::vector<std::string>{"undefined:0 passes"}));
    const auto seen = forwarded();
    ASSERT_EQ(seen.size(), 1u) << "a dropped message is not forwarded either";
    EXPECT_EQ(seen[0].text, "passes");
}

TEST_F(QtLogHandlerTest, EmptyFiltersAreSkipped)
{
    // Added directly, past the wrappers, so these two stay in the handler's list for the tests
    // that follow in this process.
    handler().AddFilter(QtLogHandler::TextFilter());
    handler().AddFilter(QtLogHandler::ContextFilter());
    qWarning("through empty filters");
    EXPECT_EQ(m_log.messages(google::GLOG_WARNING).size(), 1u);
    EXPECT_EQ(forwarded().size(), 1u);
}

TEST_F(QtLogHandlerTest, AThrowingFilterLeavesTheHandler)
{
    addTextFilter([](const QString& text) -> bool {
        if (text == "throw")
            throw std::runtime_error("filter failed");
        return true;
    });
    // The routing handler is called directly, so the exception passes from it to the test without
    // crossing Qt's own logging code.
    const QtMessageHandler routing = currentHandler();
    EXPECT_THROW(routing(QtWarningMsg, QMessageLogContext(nullptr, 0, nullptr, nullptr), QStringLiteral("throw")),
        std::runtime_error);
    EXPECT_TRUE(m_log.records().empty());
    EXPECT_TRUE(forwarded().empty());
}

TEST_F(QtLogHandlerTest, FiltersMayCallTheHandlerAgain)
{
    // Under AddressSanitizer, filters added while the list is walked would make the walk a
    // use after free.
    struct Case
    {
        const char* name;
        std::function<void(QtLogHandler&)> inside;
        std::vector<std::string> logged;
    };
    // The expected records show when things take effect. The prefix switch is read after the
    // filters have run, so turning it off already changes the current message. A warning sent
    // inside a filter gets no record, because Qt does not enter the message handler again on the
    // same thread. Uninstalling does not stop the message in progress.
    const Case cases[] = {
        {"add filters",
            [this](QtLogHandler&) {
                for (int i = 0; i < 64; ++i)
                    addTextFilter([](const QString&) { return true; });
            },
            {"undefined:0 message"}},
        {"switch the prefix off", [](QtLogHandler& h) { h.SetEnabledLogFileNameAndLineNumber(false); }, {"message"}},
        {"log a message of its own", [](QtLogHandler&) { qWarning("from inside a filter"); }, {"undefined:0 message"}},
        {"uninstall the handler", [](QtLogHandler& h) { h.Uninstall(); }, {"undefined:0 message"}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Does nothing while the handler is installed; together with the next line it undoes what
        // an earlier row may have switched.
        handler().Install();
        handler().SetEnabledLogFileNameAndLineNumber(true);
        // A capture for this row alone, so its records can be compared without those of earlier
        // rows.
        LogCapture log;
        bool entered = false;
        // The exchange lets the row's action run once, even if the action leads back into the
        // filters. The lambda refers to row and entered, which end with this pass of the loop, so
        // it must be disarmed before then.
        addTextFilter([&](const QString& text) {
            if (text == "message" && !std::exchange(entered, true))
                row.inside(handler());
            return true;
        });
        // One more after it, which the walk goes on to.
        addTextFilter([](const QString&) { return true; });
        qWarning("message");
        EXPECT_TRUE(entered);
        EXPECT_EQ(log.messages(google::GLOG_WARNING), row.logged);
        *m_filtersActive = false;
        // The wrappers of this row keep the old flag, now false. Without a fresh one, the filters
        // of the next row would be disarmed from the start.
        m_filtersActive = std::make_shared<std::atomic<bool>>(true);
    }
}

TEST_F(QtLogHandlerTest, InstallAndUninstallAreIdempotent)
{
    // Another handler on top of ours; Install() does nothing while installed.
    const QtMessageHandler routing = qInstallMessageHandler(otherHandler);
    handler().Install();
    EXPECT_EQ(currentHandler(), otherHandler);

    // Uninstall puts back the handler from the first Install, replacing the later one.
    handler().Uninstall();
    EXPECT_EQ(currentHandler(), recordForwarded);

    // Not installed: Uninstall changes nothing.
    qInstallMessageHandler(otherHandler);
    handler().Uninstall();
    EXPECT_EQ(currentHandler(), otherHandler);

    // Install again takes the handler now in place as the previous one.
    const int before = s_otherCalls;
    handler().Install();
    EXPECT_EQ(currentHandler(), routing);
    // The previous handler is now otherHandler, so its count goes up by one and recordForwarded
    // sees nothing.
    qWarning("after reinstall");
    EXPECT_EQ(s_otherCalls, before + 1);
    EXPECT_EQ(m_log.messages(google::GLOG_WARNING), (std::vector<std::string>{"undefined:0 after reinstall"}));
    EXPECT_TRUE(forwarded().empty());
}

TEST_F(QtLogHandlerTest, UninstalledMessagesBypassTheLog)
{
    // Uninstalling puts recordForwarded back in place, so the message reaches it directly.
    handler().Uninstall();
    qWarning("straight to the application");
    EXPECT_TRUE(m_log.records().empty());
    EXPECT_EQ(forwarded().size(), 1u);
}

// glog writing WARNING records to a file in a temporary folder, as a host configures it,
// for as long as it lives.
class WarningLogFile
{
public:
    WarningLogFile()
    {
        // While this flag is set, glog writes to stderr and not to files.
        FLAGS_logtostderr = false;
        // glog writes a record to the logs of lower severities as well, so INFO's destination
        // matters for warnings too.
        for (const google::LogSeverity severity : {google::GLOG_INFO, google::GLOG_ERROR, google::GLOG_FATAL})
            google::SetLogDestination(severity, "");
        // A base name only: glog appends a time and process suffix, which is why lines() searches
        // for "warnings.*".
        google::SetLogDestination(
            google::GLOG_WARNING, QDir(m_folder.path()).filePath("warnings.").toUtf8().constData());
    }
    // Runs before m_folder is destroyed, so glog is turned away from the folder before it is
    // removed.
    ~WarningLogFile()
    {
        google::SetLogDestination(google::GLOG_WARNING, "");
        FLAGS_logtostderr = true;
    }

    bool isValid() const { return m_folder.isValid(); }

    // The lines of the one log file written so far.
    QStringList lines() const
    {
        // glog buffers file output; flushing from the lowest severity up includes the warnings.
        google::FlushLogFiles(google::GLOG_INFO);
        const QStringList files = QDir(m_folder.path()).entryList({"warnings.*"}, QDir::Files | QDir::NoSymLinks);
        // No file, or more than one, gives an empty list, which then fails the caller's count of
        // lines.
        if (files.size() != 1)
            return {};
        QFile file(QDir(m_folder.path()).filePath(files[0]));
        // Text: glog ends its lines the platform's way.
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return {};
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir m_folder;
};

TEST_F(QtLogHandlerTest, ManyThreadsWriteWholeLines)
{
    constexpr int threadCount = 8;
    constexpr int messagesPerThread = 500;
    // Long records make a line mixed with another thread's output easier to notice.
    const QString padding(200, 'x');
    WarningLogFile logFile;
    ASSERT_TRUE(logFile.isValid());

    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        // t is copied because the loop changes it; padding can be shared because the threads are
        // joined before it goes out of scope.
        threads.emplace_back([t, &padding] {
            for (int i = 0; i < messagesPerThread; ++i)
                qWarning("thread %d message %d %s", t, i, qPrintable(padding));
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    // glog's header, then the record's text: every line whole, every message once.
    const QRegularExpression record(QStringLiteral(
        R"(^W\d{4,8} \d\d:\d\d:\d\d\.\d{6} +\d+ QtLogHandler\.cpp:\d+\] undefined:0 thread (\d) message (\d+) x{200}$)"));
    // Pairs of thread and message number. Duplicates collapse, so 4000 lines giving 4000 pairs
    // means that each message was written exactly once.
    std::set<std::pair<int, int>> seen;
    int recordLines = 0;
    for (const QString& line : logFile.lines()) {
        // A torn line that lost its leading W would be skipped here too, but then recordLines
        // would fall short of 8 * 500 = 4000.
        if (!line.startsWith('W'))
            continue; // the file's own header lines
        ++recordLines;
        const QRegularExpressionMatch match = record.match(line);
        ASSERT_TRUE(match.hasMatch()) << line.toStdString();
        seen.emplace(match.captured(1).toInt(), match.captured(2).toInt());
    }
    EXPECT_EQ(recordLines, threadCount * messagesPerThread);
    EXPECT_EQ(seen.size(), size_t(threadCount * messagesPerThread));
    EXPECT_EQ(m_log.records().size(), size_t(threadCount * messagesPerThread));
    EXPECT_EQ(forwarded().size(), size_t(threadCount * messagesPerThread));
}

TEST(QtLogHandlerLife, InstallsOnFirstUseAndRestoresAtShutdown)
{
    // First use and shutdown happen once per process, so they are observed in a separate program,
    // whose stdout shows the forwarded messages and whose stderr shows glog's.
    QProcess host;
    // Text: the host prints its lines the platform's way.
    host.start(
        QStringLiteral(ZQTUTIL_TEST_QTLOGHANDLER_FIRST_USE), QStringList(), QIODevice::ReadOnly | QIODevice::Text);
    ASSERT_TRUE(host.waitForFinished(30000)) << host.errorString().toStdString();
    EXPECT_EQ(host.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(host.exitCode(), 0);

    const QString forwardedText = QString::fromUtf8(host.readAllStandardOutput());
    EXPECT_EQ(forwardedText, "forwarded: before first use\nforwarded: after first use\nforwarded: after shutdown\n");

    // A DLL's statics end when it is unloaded, after the program's own: on Windows the last
    // warning still finds the handler, which hands it to glog too (after glog's shutdown).
    const bool handlerOutlivesHostStatics = QSysInfo::productType() == QLatin1String("windows");
    const QStringList logLines = QString::fromUtf8(host.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
    // Checked with ASSERT because the first and last lines are accessed below. Where three lines
    // are expected, the middle one is only counted, not matched.
    ASSERT_EQ(logLines.size(), handlerOutlivesHostStatics ? 3 : 1) << logLines.join('\n').toStdString();
    // \S+:\d+ accepts "undefined:0" as well as a real file and line, so the check does not depend
    // on how the host was built.
    EXPECT_TRUE(
        QRegularExpression(R"(^W.* QtLogHandler\.cpp:\d+\] \S+:\d+ after first use$)").match(logLines[0]).hasMatch())
        << logLines[0].toStdString();
    if (handlerOutlivesHostStatics) {
        EXPECT_TRUE(QRegularExpression(R"(^W.* QtLogHandler\.cpp:\d+\] \S+:\d+ after shutdown$)")
                        .match(logLines.last())
                        .hasMatch())
            << logLines.last().toStdString();
    }
}

} // namespace
