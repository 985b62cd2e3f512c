#include <Util/SystemUtils.h>

#include "support/FakeDBusService.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QWidget>

#include <gtest/gtest.h>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <unistd.h>

using namespace Zelvan::Util;
using ZQtUtilTest::FakeDBusService;

namespace {

// --- process check

struct ProcessCase
{
    const char* name;
    // The id and path are functions, not values, so they are worked out while the test runs and
    // not when the parameter table is built.
    std::function<unsigned long()> processId;
    std::function<QString()> path;
    bool expected;
};

// gtest finds this overload through the type's namespace and prints the row's name instead of its
// raw bytes.
void PrintTo(const ProcessCase& row, std::ostream* os)
{
    *os << row.name;
}

class IsProcessRunningOf : public ::testing::TestWithParam<ProcessCase>
{
};

TEST_P(IsProcessRunningOf, ComparesTheProgramPathExactly)
{
    EXPECT_EQ(IsProcessRunning(GetParam().processId(), GetParam().path()), GetParam().expected);
}

unsigned long ownId()
{
    return static_cast<unsigned long>(getpid());
}

QString ownProgram()
{
    return QCoreApplication::applicationFilePath();
}

// No process ever has the id pid_max: ids stay below it.
unsigned long missingId()
{
    QFile file("/proc/sys/kernel/pid_max");
    // Falls back to 4194304 when the file cannot be opened.
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toULong() : 4194304;
}

// The closing lambda turns a row's name into the end of the test's name, so names must be unique
// and made of letters, digits or underscores. In the last row, an own id of 1234 becomes
// 4294968530, which would be 1234 again if cut to 32 bits.
INSTANTIATE_TEST_SUITE_P(SystemUtils, IsProcessRunningOf,
    ::testing::Values(ProcessCase{"OwnProgram", ownId, ownProgram, true},
        ProcessCase{
            "OwnProgramByRelativePath", ownId, [] { return QDir::current().relativeFilePath(ownProgram()); }, true},
        ProcessCase{"OtherProgram", ownId, [] { return QStandardPaths::findExecutable("sh"); }, false},
        ProcessCase{"OtherLetterCase", ownId, [] { return ownProgram().toUpper(); }, false},
        ProcessCase{"EmptyPath", ownId, [] { return QString(); }, false},
        ProcessCase{"MissingProcess", missingId, ownProgram, false},
        // Must not wrap around to the own process's id.
        ProcessCase{"IdBeyondThePidRange", [] { return (1UL << 32) + ownId(); }, ownProgram, false}),
    [](const ::testing::TestParamInfo<ProcessCase>& info) { return std::string(info.param.name); });

TEST(IsProcessRunning, SeesAnotherProcessUntilItEnds)
{
    // The path found may lead through a symbolic link; the canonical path names the file that
    // really runs.
    const QString sleep = QFileInfo(QStandardPaths::findExecutable("sleep")).canonicalFilePath();
    ASSERT_FALSE(sleep.isEmpty());
    QProcess child;
    child.start(sleep, {"30"});
    // The process id is valid only once the child has started.
    ASSERT_TRUE(child.waitForStarted());
    const auto id = static_cast<unsigned long>(child.processId());
    EXPECT_TRUE(IsProcessRunning(id, sleep));
    EXPECT_FALSE(IsProcessRunning(id, ownProgram()));

    child.kill();
    // Waiting also collects the ended child. Until then the kernel keeps its id as a zombie, and
    // the check below could meet a process entry that still exists.
    ASSERT_TRUE(child.waitForFinished());
    EXPECT_FALSE(IsProcessRunning(id, sleep));
}

// --- power, against a stand-in login manager on the suite's private system bus

class Power : public ::testing::Test
{
protected:
    // A fatal failure in SetUp keeps the test body from running, so no power call is made on a
    // wrong bus.
    void SetUp() override
    {
        // The real login manager must stay out of reach whatever a test does.
        ASSERT_TRUE(qgetenv("DBUS_SYSTEM_BUS_ADDRESS").contains("/tmp/zqtutil-test-sandbox-"))
            << "the system bus is not the sandbox's";
    }

    static FakeDBusService::Options loginManager(
        const QMap<QString, QString>& replies, const QMap<QString, QString>& errors = {})
    {
        FakeDBusService::Options options = FakeDBusService::loginManager();
        options.replies = replies;
        options.errors = errors;
        return options;
    }

    // Keeps the order of the recorded calls, so comparing the list also checks the sequence.
    static QStringList members(const FakeDBusService& service)
    {
        QStringList names;
        for (const FakeDBusService::Call& call : service.calls())
            names << call.member;
        return names;
    }
};

struct PowerCase
{
    const char* name;
    bool (*action)();
    QString member; // "PowerOff" or "Hibernate"
    QString canAnswer;
    QString refusal; // a D-Bus error for the action itself
    bool expected;
};

void PrintTo(const PowerCase& row, std::ostream* os)
{
    *os << row.name;
}

// Power supplies the bus check in SetUp and the helpers; the parameter interface adds the rows
// without a second fixture base.
class PowerAction : public Power, public ::testing::WithParamInterface<PowerCase>
{
};

TEST_P(PowerAction, StartsOnlyWhenTheLoginManagerSaysYes)
{
    const PowerCase& row = GetParam();
    QMap<QString, QString> errors;
    // The error is tied to the action alone, so the question before it still gets its scripted
    // answer. The refused rows thus reach the action and fail there.
    if (!row.refusal.isEmpty())
        errors.insert(row.member, row.refusal);
    FakeDBusService logind(loginManager({{"Can" + row.member, row.canAnswer}}, errors));
    ASSERT_TRUE(logind.isReady());

    EXPECT_EQ(row.action(), row.expected);

    // Only a text reply of yes leads to the action. For "s:challenge" the expected list is just
    // CanPowerOff; for "s:yes" it is CanPowerOff followed by PowerOff.
    const bool asked = row.canAnswer == "s:yes";
    const QStringList expectedCalls =
        asked ? QStringList{"Can" + row.member, row.member} : QStringList{"Can" + row.member};
    EXPECT_EQ(members(logind), expectedCalls);
    if (asked) {
        // Never interactive: nobody is asked for a password.
        EXPECT_EQ(logind.calls().value(1).arguments, QJsonArray{false});
    }
}

const QString s_accessDenied = "org.freedesktop.DBus.Error.AccessDenied";

INSTANTIATE_TEST_SUITE_P(SystemUtils, PowerAction,
    ::testing::Values(PowerCase{"TurnOffAllowed", TurnOffSystem, "PowerOff", "s:yes", {}, true},
        PowerCase{"TurnOffNotAllowed", TurnOffSystem, "PowerOff", "s:no", {}, false},
        PowerCase{"TurnOffNeedsAuthentication", TurnOffSystem, "PowerOff", "s:challenge", {}, false},
        PowerCase{"TurnOffNotApplicable", TurnOffSystem, "PowerOff", "s:na", {}, false},
        PowerCase{"TurnOffAnswerOfWrongType", TurnOffSystem, "PowerOff", "b:true", {}, false},
        PowerCase{"TurnOffRefused", TurnOffSystem, "PowerOff", "s:yes", s_accessDenied, false},
        PowerCase{"HibernateAllowed", HibernateSystem, "Hibernate", "s:yes", {}, true},
        PowerCase{"HibernateNotAllowed", HibernateSystem, "Hibernate", "s:no", {}, false},
        PowerCase{"HibernateNeedsAuthentication", HibernateSystem, "Hibernate", "s:challenge", {}, false},
        PowerCase{"HibernateRefused", HibernateSystem, "Hibernate", "s:yes", s_accessDenied, false}),
    [](const ::testing::TestParamInfo<PowerCase>& info) { return std::string(info.param.name); });

TEST_F(Power, AskingStartsNothing)
{
    FakeDBusService logind(loginManager({{"CanPowerOff", "s:yes"}, {"CanHibernate", "s:no"}}));
    ASSERT_TRUE(logind.isReady());
    EXPECT_TRUE(CanTurnOffSystem());
    EXPECT_FALSE(CanHibernateSystem());
    // The list holds the two questions alone, so neither action was called, even where the answer
    // was yes.
    EXPECT_EQ(members(logind), (QStringList{"CanPowerOff", "CanHibernate"}));
}

TEST_F(Power, WithoutLoginManagerNothingStarts)
{
    EXPECT_FALSE(TurnOffSystem());
    EXPECT_FALSE(HibernateSystem());
    EXPECT_FALSE(CanTurnOffSystem());
    EXPECT_FALSE(CanHibernateSystem());
}

// --- privacy

TEST(Privacy, NothingIsProtectedAndNothingIsAsked)
{
    for (PrivacyType type :
        {PrivacyType::Camera, PrivacyType::Microphone, PrivacyType::ScreenCapture, PrivacyType::Accessibility}) {
        SCOPED_TRACE(static_cast<int>(type));
        // Fixes the number as well as the enumerator, so reordering AccessStatus would fail here.
        EXPECT_EQ(static_cast<int>(IsPrivacyAccessGranted(type)), 0);
        EXPECT_EQ(IsPrivacyAccessGranted(type), AccessStatus::NotApplicable);
        EXPECT_FALSE(RequestPrivacyAccess(type));
    }
}

// --- native windows, on the suite's X server

TEST(RealWindowIdFromWId, IsTheSameValueAsAPointer)
{
    // The largest id has its top bit set and would come out different on a 64-bit system if it
    // were sign-extended on the way to a pointer.
    for (unsigned int id : {0u, 1u, 0x2a00007u, 0xffffffffu})
        EXPECT_EQ(reinterpret_cast<quintptr>(RealWindowIdFromWId(id)), quintptr(id));
}

// xcb allocates its replies with malloc, so they must go back through free and not delete.
struct FreeDeleter
{
    void operator()(void* pointer) const { std::free(pointer); }
};

// Watches windows through a connection of the test's own, as another client would.
class NativeWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        m_connection = xcb_connect(nullptr, nullptr);
        ASSERT_EQ(xcb_connection_has_error(m_connection), 0);
        // This reply belongs to the connection and must not be freed.
        const xcb_query_extension_reply_t* shape = xcb_get_extension_data(m_connection, &xcb_shape_id);
        ASSERT_TRUE(shape && shape->present);
        // The server assigns the extension's first event number at run time, so the notify code
        // has to be computed for each connection.
        m_shapeNotify = shape->first_event + XCB_SHAPE_NOTIFY;
    }

    void TearDown() override
    {
        // TearDown also runs after a failed SetUp, when the connection may never have been opened.
        if (m_connection)
            xcb_disconnect(m_connection);
    }

    // The rectangles of the window's input region: none when input passes through.
    int inputRectangles(unsigned int window)
    {
        const std::unique_ptr<xcb_shape_get_rectangles_reply_t, FreeDeleter> reply(xcb_shape_get_rectangles_reply(
            m_connection, xcb_shape_get_rectangles(m_connection, window, XCB_SHAPE_SK_INPUT), nullptr));
        // A failed request gives -1, which keeps it apart from an empty region with 0 rectangles.
        return reply ? reply->rectangles_len : -1;
    }

    void watchShape(unsigned int window)
    {
        xcb_shape_select_input(m_connection, window, 1);
        // The widget changes its shape over another connection, so the server must have handled
        // this request first or early changes would go unseen.
        roundTrip();
    }

    // The input-region changes of the window seen since the last count.
    int inputShapeChanges(unsigned int window)
    {
        // Events the server sent before its reply are in the queue once the reply is read, so
        // polling without waiting finds them all.
        roundTrip();
        int changes = 0;
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            // The top bit only marks events sent by another client; masking it leaves the event
            // code.
            if ((event->response_type & 0x7f) == m_shapeNotify) {
                const auto* notify = reinterpret_cast<xcb_shape_notify_event_t*>(event);
                // The condition adds 1 or 0; events for other windows or other shape kinds are
                // dropped uncounted.
                changes += notify->affected_window == window && notify->shape_kind == XCB_SHAPE_SK_INPUT;
            }
            std::free(event);
        }
        return changes;
    }

private:
    // The server handles a connection's requests in order, so any reply proves that the earlier
    // ones are done. The focus itself is of no interest.
    void roundTrip() { std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); }

    xcb_connection_t* m_connection = nullptr;
    uint8_t m_shapeNotify = 0;
};

TEST_F(NativeWindow, IgnoringMouseEventsEmptiesTheInputRegion)
{
    QWidget widget;
    widget.resize(200, 100);
    // internalWinId() reports the window without creating one, whereas winId() would create it.
    ASSERT_EQ(widget.internalWinId(), WId(0));
    EXPECT_FALSE(getIgnoresMouseEvents(&widget));
    // Asking gave the widget a native window.
    const auto window = static_cast<unsigned int>(widget.internalWinId());
    ASSERT_NE(window, 0u);
    // A window whose input region was never set takes input over its whole area, which the server
    // reports as one rectangle.
    EXPECT_EQ(inputRectangles(window), 1);

    setIgnoresMouseEvents(&widget, true);
    EXPECT_TRUE(getIgnoresMouseEvents(&widget));
    EXPECT_EQ(inputRectangles(window), 0);

    setIgnoresMouseEvents(&widget, false);
    EXPECT_FALSE(getIgnoresMouseEvents(&widget));
    EXPECT_EQ(inputRectangles(window), 1);
}

TEST_F(NativeWindow, WidgetWithoutNativeWindowGetsOne)
{
    QWidget widget;
    ASSERT_EQ(widget.internalWinId(), WId(0));
    setIgnoresMouseEvents(&widget, true);
    ASSERT_NE(widget.internalWinId(), WId(0));
    EXPECT_EQ(inputRectangles(static_cast<unsigned int>(widget.internalWinId())), 0);
}

TEST_F(NativeWindow, WidgetFormWritesOnlyChangesTheIdentifierFormAlways)
{
    QWidget widget;
    const auto window = static_cast<unsigned int>(widget.winId());
    watchShape(window);

    setIgnoresMouseEvents(&widget, true);
    setIgnoresMouseEvents(&widget, true);
    // The second call finds the state already set and sends nothing, hence one change for two
    // calls.
    EXPECT_EQ(inputShapeChanges(window), 1);

    setIgnoresMouseEvents(window, true);
    setIgnoresMouseEvents(window, true);
    // The identifier form writes on both calls although the region is already empty. The count
    // starts from zero, because the one before emptied the queue.
    EXPECT_EQ(inputShapeChanges(window), 2);
    EXPECT_TRUE(getIgnoresMouseEvents(&widget));

    setIgnoresMouseEvents(&widget, false);
    setIgnoresMouseEvents(&widget, false);
    EXPECT_EQ(inputShapeChanges(window), 1);
    EXPECT_FALSE(getIgnoresMouseEvents(&widget));
}

TEST_F(NativeWindow, ShadowRequestsLeaveTheWindowAlone)
{
    QWidget widget;
    const auto window = static_cast<unsigned int>(widget.winId());
    watchShape(window);
    setHasShadow(window, false);
    setHasShadow(window, true);
    EXPECT_EQ(inputShapeChanges(window), 0);
    EXPECT_FALSE(getIgnoresMouseEvents(&widget));
}

TEST(NativeWindowHelpers, NullWidgetIsIgnored)
{
    EXPECT_FALSE(getIgnoresMouseEvents(nullptr));
    setIgnoresMouseEvents(static_cast<QWidget*>(nullptr), true);
    EXPECT_FALSE(getIgnoresMouseEvents(nullptr));
}

TEST(SetCursorPosition, MovesThePointer)
{
    EXPECT_TRUE(canSetCursorPosition());
    // Two different points are used, so at least one call has to move the pointer wherever it was
    // before.
    for (const QPoint& position : {QPoint(10, 20), QPoint(640, 512)}) {
        setCursorPosition(position.x(), position.y());
        EXPECT_EQ(QCursor::pos(), position);
    }
}

} // namespace
