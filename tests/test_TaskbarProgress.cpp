/*
 * Checks what a dock sees on D-Bus when an application shows progress, counts and errors through
 * TaskbarProgress, used directly or through an AsyncService task. A listener on a second session
 * bus connection records the Update signals, and each test changes the progress, then collects the
 * recorded updates and compares them. Collecting runs the event loop, so signals, timers and task
 * callbacks are delivered there. Take the updates at once to prove that a change went without
 * delay, or let them settle first when a value may still be held back. The desktop file name is
 * global to the process: the fixture sets it before a test and empties it afterwards.
 */
#include <Util/AsyncService.h>
#include <Util/TaskbarProgress.h>

#include "support/TestSupport.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

using Zelvan::Util::TaskbarProgress;
using State = Zelvan::Util::TaskbarProgress::State;

namespace {

// Both the listener's subscription and its marker use this interface, so the marker travels the
// same way as the real updates.
const char* const s_interface = "com.canonical.Unity.LauncherEntry";
const char* const s_entry = "application://org.example.Encoder.desktop";

// What one Update signal said.
struct Update
{
    QString path;
    QString application;
    QVariantMap properties;

    // A key missing from the map reads as 0 or false in these accessors, so they cannot tell an
    // absent property from one sent as zero.
    double progress() const { return properties.value("progress").toDouble(); }
    bool progressVisible() const { return properties.value("progress-visible").toBool(); }
    qint64 count() const { return properties.value("count").toLongLong(); }
    bool countVisible() const { return properties.value("count-visible").toBool(); }
    bool urgent() const { return properties.value("urgent").toBool(); }
};

// A dock on the suite's private session bus, on a connection of its own: it records every
// launcher entry update, from any sender and object.
class LauncherEntryListener : public QObject
{
    Q_OBJECT

public:
    // The connection has a name of its own, so it is separate from QDBusConnection::sessionBus(),
    // on which the marker is sent.
    LauncherEntryListener() : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, "dock"))
    {
        // The empty service and path match any sender and any object. The slot is found by its
        // name and signature at run time, so renaming record() without changing this string still
        // compiles but makes the connection fail.
        m_connected = m_bus.connect(QString(), QString(), s_interface, "Update", this, SLOT(record(QDBusMessage)));
    }
    // Frees the name "dock", so the listener of the next test opens a new connection instead of
    // getting this one back.
    ~LauncherEntryListener() override { QDBusConnection::disconnectFromBus("dock"); }

    bool isListening() const { return m_bus.isConnected() && m_connected; }

    // The updates the application sent since the last call, once they arrived: a marker sent
    // after them on the application's connection comes after them.
    QList<Update> take()
    {
        // Uses the same signal name and arguments as a real update, so that it passes through
        // record() and ends up in the same list.
        QDBusMessage marker = QDBusMessage::createSignal("/marker", s_interface, "Update");
        marker << QStringLiteral("marker") << QVariantMap();
        // D-Bus keeps the order of messages from one sender. Sent on any other connection, the
        // marker could overtake updates still on their way.
        QDBusConnection::sessionBus().send(marker);
        // The wait runs the event loop, which is what calls record(). Looking only at the last
        // entry is enough because the marker was sent last.
        const bool arrived = QTest::qWaitFor(
            [this] { return !m_received.isEmpty() && m_received.last().application == "marker"; }, 5000);
        EXPECT_TRUE(arrived) << "the marker sent after the updates never came";
        QList<Update> sent;
        for (const Update& update : qAsConst(m_received)) {
            if (update.application != "marker")
                sent.append(update);
        }
        // Drops the marker too; left in place, it would end the next wait before the new updates
        // had arrived.
        m_received.clear();
        return sent;
    }

    // The updates once values held back by the coalescing have gone too.
    QList<Update> takeSettled()
    {
        // Twice the 40 ms interval that the coalescing test reckons with, so a value held back has
        // time to go out before the marker.
        QTest::qWait(80);
        return take();
    }

private slots:
    void record(const QDBusMessage& message)
    {
        const QVariantList arguments = message.arguments();
        // The map arrives as a QDBusArgument still to be unpacked, hence the qdbus_cast. Reading
        // with value() gives an empty QVariant for a missing argument instead of failing.
        m_received.append({message.path(), arguments.value(0).toString(), qdbus_cast<QVariantMap>(arguments.value(1))});
    }

private:
    QDBusConnection m_bus;
    bool m_connected = false;
    QList<Update> m_received;
};

class TaskbarProgressTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Keeps the tests from sending launcher updates to the desktop of whoever runs them.
        ASSERT_TRUE(qgetenv("DBUS_SESSION_BUS_ADDRESS").contains("/tmp/zqtutil-test-sandbox-"))
            << "the session bus is not the sandbox's";
        QGuiApplication::setDesktopFileName("org.example.Encoder");
        ASSERT_TRUE(m_dock.isListening());
    }
    void TearDown() override { QGuiApplication::setDesktopFileName(QString()); }

    // Shows the window, and another that the user is in: activating the window comes later.
    void activateElsewhere(QWidget& elsewhere)
    {
        m_window.show();
        elsewhere.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
        QApplication::setActiveWindow(&elsewhere);
        // Lets late activation events arrive before the check below, as one of them could still
        // make m_window the active window.
        QTest::qWait(50);
        ASSERT_EQ(QApplication::activeWindow(), &elsewhere);
    }

    // Declared before the window and so destroyed after it.
    LauncherEntryListener m_dock;
    QWidget m_window;
};

// One step of a job's life on the entry, and what the dock must see after it.
struct Step
{
    const char* what;
    std::function<void(TaskbarProgress&)> change;
    State state;
    double progress;
    bool progressVisible;
    qint64 count;
    bool urgent;
};

TEST_F(TaskbarProgressTest, TheDockSeesValuesStatesAndCountsOnTheApplicationsEntry)
{
    // The rows build on each other, so their order matters: the error row still expects 0.55 from
    // the value set while paused, and the count of 3 outlives the hidden bar until a row sets it
    // to 0. Values are percentages, sent as fractions: 40 becomes 0.4, while 250 is bounded to 1.0
    // and -3 to 0.0.
    const Step steps[] = {
        {"a value shows a bar", [](TaskbarProgress& p) { p.setValue(40); }, State::Normal, 0.4, true, 0, false},
        {"paused keeps the bar", [](TaskbarProgress& p) { p.setState(State::Paused); }, State::Paused, 0.4, true, 0,
            false},
        {"a value while paused stays paused", [](TaskbarProgress& p) { p.setValue(55); }, State::Paused, 0.55, true, 0,
            false},
        {"an error is urgent", [](TaskbarProgress& p) { p.setState(State::Error); }, State::Error, 0.55, true, 0, true},
        {"indeterminate is an empty bar", [](TaskbarProgress& p) { p.setState(State::Indeterminate); },
            State::Indeterminate, 0.0, true, 0, false},
        {"a value ends indeterminate", [](TaskbarProgress& p) { p.setValue(10); }, State::Normal, 0.1, true, 0, false},
        {"values are bounded above", [](TaskbarProgress& p) { p.setValue(250); }, State::Normal, 1.0, true, 0, false},
        {"and below", [](TaskbarProgress& p) { p.setValue(-3); }, State::Normal, 0.0, true, 0, false},
        {"a count", [](TaskbarProgress& p) { p.setCount(3); }, State::Normal, 0.0, true, 3, false},
        {"hidden hides the bar, not the count", [](TaskbarProgress& p) { p.setState(State::Hidden); }, State::Hidden,
            0.0, false, 3, false},
        {"a count of 0 shows none", [](TaskbarProgress& p) { p.setCount(0); }, State::Hidden, 0.0, false, 0, false},
        {"a value shows the bar again", [](TaskbarProgress& p) { p.setValue(70); }, State::Normal, 0.7, true, 0, false},
        {"clear hides everything", [](TaskbarProgress& p) { p.clear(); }, State::Hidden, 0.0, false, 0, false},
    };
    TaskbarProgress progress(&m_window);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change(progress);
        EXPECT_EQ(progress.state(), step.state);
        // A value set soon after another update may be held back, so only the last update after
        // settling is compared with the row.
        const QList<Update> updates = m_dock.takeSettled();
        ASSERT_FALSE(updates.isEmpty());
        const Update& last = updates.last();
        EXPECT_EQ(last.application, s_entry);
        EXPECT_FALSE(last.path.isEmpty());
        EXPECT_DOUBLE_EQ(last.progress(), step.progress);
        EXPECT_EQ(last.progressVisible(), step.progressVisible);
        EXPECT_EQ(last.count(), step.count);
        EXPECT_EQ(last.countVisible(), step.count > 0);
        EXPECT_EQ(last.urgent(), step.urgent);
    }
}

TEST_F(TaskbarProgressTest, ClearsTheEntryWhenItGoesOrItsWindowGoes)
{
    auto progress = std::make_unique<TaskbarProgress>(&m_window);
    progress->setValue(30);
    progress->setCount(2);
    // The first value and the count are sent separately and without delay, so two updates are
    // there without settling.
    EXPECT_EQ(m_dock.take().size(), 2);
    progress.reset();
    QList<Update> updates = m_dock.take();
    // Exactly one update clears bar, count and urgency together.
    ASSERT_EQ(updates.size(), 1);
    EXPECT_FALSE(updates[0].progressVisible());
    EXPECT_FALSE(updates[0].countVisible());
    EXPECT_FALSE(updates[0].urgent());

    auto* window = new QWidget;
    auto* onWindow = new TaskbarProgress(window);
    onWindow->setState(State::Error);
    EXPECT_EQ(onWindow->window(), window);
    EXPECT_TRUE(m_dock.take().last().urgent());
    delete window; // and with it the progress, its child
    updates = m_dock.take();
    ASSERT_EQ(updates.size(), 1);
    EXPECT_FALSE(updates[0].progressVisible());
    EXPECT_FALSE(updates[0].urgent());
}

TEST_F(TaskbarProgressTest, CoalescesValuesIntoOneUpdatePerIntervalWithTheLatest)
{
    TaskbarProgress progress(&m_window);
    QElapsedTimer clock;
    clock.start();
    // The loop ends on 19999 % 100 = 99, so the 77 set after it can be told apart as the latest
    // value.
    for (int i = 0; i < 20000; ++i)
        progress.setValue(i % 100);
    progress.setValue(77);
    const qint64 spentMs = clock.elapsed();
    const QList<Update> updates = m_dock.takeSettled();
    // The first value at once, then at most one per 40 ms the loop took, then the latest.
    ASSERT_GE(updates.size(), 2);
    // If the loop took 130 ms, 130 / 40 gives 3, so at most 5 updates may come from 20001 calls.
    // The time is read before settling, so that wait does not loosen the bound.
    EXPECT_LE(updates.size(), 2 + spentMs / 40);
    EXPECT_DOUBLE_EQ(updates.first().progress(), 0.0);
    EXPECT_DOUBLE_EQ(updates.last().progress(), 0.77);

    // A change of state goes at once, with the latest value, and ends a wait.
    progress.setValue(78);
    progress.setValue(79);
    progress.setState(State::Paused);
    // Taken without settling, to prove that the state change did not wait for the interval. The
    // settled take below then shows that 79 is not sent a second time.
    const QList<Update> paused = m_dock.take();
    ASSERT_FALSE(paused.isEmpty());
    EXPECT_DOUBLE_EQ(paused.last().progress(), 0.79);
    EXPECT_TRUE(m_dock.takeSettled().isEmpty()) << "nothing was left to send";
}

TEST_F(TaskbarProgressTest, SendsNothingTwiceNorForANullWindow)
{
    TaskbarProgress progress(&m_window);
    progress.setValue(20);
    EXPECT_EQ(m_dock.take().size(), 1);
    // Neither call changes anything: the value is 20 already, and setting it made the state
    // Normal.
    progress.setValue(20);
    progress.setState(State::Normal);
    EXPECT_TRUE(m_dock.takeSettled().isEmpty());

    // Without a window the object still keeps its value and count, but nothing reaches the bus.
    TaskbarProgress nowhere(nullptr);
    nowhere.setValue(50);
    nowhere.setCount(4);
    EXPECT_EQ(nowhere.value(), 50);
    EXPECT_EQ(nowhere.count(), 4);
    EXPECT_TRUE(m_dock.takeSettled().isEmpty());
}

enum class JobEnd { Finishes, Fails, IsCancelled };

struct TaskCase
{
    const char* name;
    JobEnd end;
    // When false, the test still sets onFinished alone; the rows without callbacks expect it to
    // run even after a failure or a cancellation.
    bool endCallbacks;    // onFinished, onError and onCancelled set, or none of them
    bool taskbarFirst;    // showProgressOn before the callbacks, or after them
    bool failureShown;    // the entry ends urgent, until the window is activated
    const char* callback; // the end callback that runs
};

void PrintTo(const TaskCase& row, std::ostream* os)
{
    *os << row.name;
}

class TaskOnTheTaskbar : public TaskbarProgressTest, public ::testing::WithParamInterface<TaskCase>
{
};

TEST_P(TaskOnTheTaskbar, ShowsItsProgressThenItsEndAndLeavesItsCallbacksAsTheyWere)
{
    const TaskCase& row = GetParam();
    QWidget elsewhere;
    // The error stays on the entry until the window is activated, so the window must not be active
    // when the task ends.
    activateElsewhere(elsewhere);

    Zelvan::Util::AsyncService service;
    auto runner = service.post([end = row.end](Zelvan::Util::AsyncService::Reporter* reporter) {
        for (int value = 1; value <= 100; ++value)
            reporter->reportProgress(value);
        // Thrown after the loop, so a failed task has already reported 100 and its error bar
        // stands at 1.0.
        if (end == JobEnd::Fails)
            throw std::runtime_error("no space left");
        if (end == JobEnd::IsCancelled)
            throw Zelvan::Util::AsyncService::Cancelled();
    });
    // Fetched before the runner is moved from. Later it only serves to ask the service whether the
    // task is still there, and is not dereferenced.
    Zelvan::Util::AsyncService::Task* const task = runner.task;
    int delivered = 0;
    QString ran = "none";
    if (row.taskbarFirst)
        runner.showProgressOn(&m_window);
    runner.onProgress([&delivered](int) { ++delivered; });
    if (row.endCallbacks) {
        runner.onFinished([&ran] { ran = "onFinished"; })
            .onError([&ran](std::exception_ptr) { ran = "onError"; })
            .onCancelled([&ran] { ran = "onCancelled"; });
    } else {
        runner.onFinished([&ran] { ran = "onFinished"; });
    }
    if (!row.taskbarFirst)
        runner.showProgressOn(&m_window);
    {
        // The runner's life ends with this block, after the callbacks are set and before the wait
        // begins.
        auto started = std::move(runner);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !service.contains(task); }, 10000));
    EXPECT_EQ(delivered, 100) << "the task's own progress callback lost values";
    EXPECT_EQ(ran, row.callback);

    QList<Update> updates = m_dock.takeSettled();
    ASSERT_GE(updates.size(), 2);
    EXPECT_DOUBLE_EQ(updates.first().progress(), 0.01);
    // The task reports 100 values, and its own callback must get all of them while the dock sees
    // far fewer.
    EXPECT_LT(updates.size(), 60) << "the values were not coalesced";
    // An error shows on the bar at the last value; any other end clears the entry.
    const Update& last = updates.last();
    EXPECT_EQ(last.urgent(), row.failureShown);
    EXPECT_EQ(last.progressVisible(), row.failureShown);
    if (row.failureShown) {
        EXPECT_DOUBLE_EQ(last.progress(), 1.0);
        // Seen once the user comes to the window.
        QApplication::setActiveWindow(&m_window);
        updates = m_dock.takeSettled();
        ASSERT_EQ(updates.size(), 1);
        EXPECT_FALSE(updates[0].progressVisible());
        EXPECT_FALSE(updates[0].urgent());
    }
}

// The names become part of the test names, so they may hold only letters, digits and underscores.
// Showing the progress before and after setting the callbacks both occur, as neither order may
// replace a callback.
INSTANTIATE_TEST_SUITE_P(TaskbarProgress, TaskOnTheTaskbar,
    ::testing::Values(TaskCase{"Finished", JobEnd::Finishes, true, true, false, "onFinished"},
        TaskCase{"FailedWithOnError", JobEnd::Fails, true, false, true, "onError"},
        TaskCase{"FailedWithoutOnError", JobEnd::Fails, false, true, true, "onFinished"},
        TaskCase{"CancelledWithOnCancelled", JobEnd::IsCancelled, true, false, false, "onCancelled"},
        TaskCase{"CancelledWithoutOnCancelled", JobEnd::IsCancelled, false, false, false, "onFinished"}),
    [](const ::testing::TestParamInfo<TaskCase>& info) { return std::string(info.param.name); });

TEST_F(TaskbarProgressTest, ANewTaskOnTheWindowReplacesAKeptError)
{
    QWidget elsewhere;
    activateElsewhere(elsewhere);
    Zelvan::Util::AsyncService service;
    // Runs one task to its end and returns whether it left the service within 10 seconds. Both
    // runs report 50, so only the failure sets them apart.
    const auto run = [&](bool fail) {
        auto runner = service.post([fail](Zelvan::Util::AsyncService::Reporter* reporter) {
            reporter->reportProgress(50);
            if (fail)
                throw std::runtime_error("failed");
        });
        Zelvan::Util::AsyncService::Task* const task = runner.task;
        runner.showProgressOn(&m_window);
        {
            auto started = std::move(runner);
        }
        return QTest::qWaitFor([&] { return !service.contains(task); }, 10000);
    };
    ASSERT_TRUE(run(true));
    EXPECT_TRUE(m_dock.takeSettled().last().urgent());
    ASSERT_TRUE(run(false));
    const QList<Update> updates = m_dock.takeSettled();
    ASSERT_FALSE(updates.isEmpty());
    EXPECT_FALSE(updates.last().progressVisible());
    EXPECT_FALSE(updates.last().urgent());
    // The progress objects are children of the window, so finding none shows that the one kept for
    // the error went as well.
    EXPECT_EQ(m_window.findChildren<TaskbarProgress*>().size(), 0) << "an entry outlived its task";
}

// Whether the process counts as inside a Flatpak sandbox is decided once; the suite runs
// twice, outside and inside one ("flatpak" sandbox word), and each row says what either gives.
struct DesktopIdCase
{
    const char* name;
    QString desktopFileName;
    QByteArray flatpakId;
    QString outside; // the entry's desktop file id outside a sandbox; empty: the program's name
    QString inside;  // and inside one
};

void PrintTo(const DesktopIdCase& row, std::ostream* os)
{
    *os << row.name;
}

class DesktopFileId : public TaskbarProgressTest, public ::testing::WithParamInterface<DesktopIdCase>
{
};

TEST_P(DesktopFileId, NamesTheEntry)
{
    const DesktopIdCase& row = GetParam();
    QGuiApplication::setDesktopFileName(row.desktopFileName);
    const ZQtUtilTest::ScopedEnvironmentVariable flatpakId("FLATPAK_ID", row.flatpakId);
    // Looks for the sandbox's file directly instead of asking the code under test, so the expected
    // column is chosen independently.
    const bool sandboxed = QFile::exists(qEnvironmentVariable("XDG_RUNTIME_DIR") + "/flatpak-info");
    QString id = sandboxed ? row.inside : row.outside;
    if (id.isEmpty())
        id = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    TaskbarProgress progress(&m_window);
    progress.setValue(5);
    const QList<Update> updates = m_dock.take();
    ASSERT_EQ(updates.size(), 1);
    EXPECT_EQ(updates[0].application, "application://" + id + ".desktop");
}

// The first row shows that a given name wins over FLATPAK_ID, the second that a suffix already
// there is not doubled. In the third no name is given: FLATPAK_ID counts only inside a sandbox,
// and outside the executable's file name is used.
INSTANTIATE_TEST_SUITE_P(TaskbarProgress, DesktopFileId,
    ::testing::Values(DesktopIdCase{"Given", "org.example.Encoder", "org.example.Other", "org.example.Encoder",
                          "org.example.Encoder"},
        DesktopIdCase{"GivenWithItsSuffix", "org.example.Encoder.desktop", QByteArray(), "org.example.Encoder",
            "org.example.Encoder"},
        DesktopIdCase{"TheSandboxesApplicationOrTheProgram", QString(), "org.example.Sandboxed", QString(),
            "org.example.Sandboxed"}));

} // namespace

#include "test_TaskbarProgress.moc"
