// The shared fixtures themselves: if these fail, the suites built on them prove nothing.
#include "support/FakeDBusService.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <thread>

using namespace ZQtUtilTest;

// These tests check the tools the other suites lean on: the private environment, the fake bus
// service, the log capture and the scoped variable. Each one drives a tool through its public
// calls and compares what it hands back. The bus test goes over the sandbox's system bus, so it
// depends on the connection that the first test checks.
TEST(TestSandbox, HomeBusesAndDisplayArePrivate)
{
    for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR",
             "DBUS_SESSION_BUS_ADDRESS", "DBUS_SYSTEM_BUS_ADDRESS"}) {
        const QByteArray value = qgetenv(variable);
        // Looks for the folder anywhere in the value, because a bus address puts its transport in
        // front of the path.
        EXPECT_TRUE(value.contains("/tmp/zqtutil-test-sandbox-")) << variable << " = " << value.constData();
    }
    EXPECT_TRUE(QDBusConnection::sessionBus().isConnected());
    EXPECT_TRUE(QDBusConnection::systemBus().isConnected());
    EXPECT_EQ(QGuiApplication::platformName(), "xcb");
}

TEST(FakeDBusService, AnswersAndRecordsCalls)
{
    FakeDBusService::Options options;
    options.bus = "system";
    options.service = "org.example.Fake";
    options.path = "/org/example/Fake";
    options.interface = "org.example.Fake";
    // The part before the colon is the D-Bus type, here a string, and the rest is the value the
    // caller receives.
    options.replies = {{"CanDo", "s:challenge"}};
    options.errors = {{"Refuse", "org.freedesktop.DBus.Error.AccessDenied"}};
    FakeDBusService fake(options);
    ASSERT_TRUE(fake.isReady());

    auto call = [](const QString& member, const QVariantList& arguments) {
        QDBusMessage message =
            QDBusMessage::createMethodCall("org.example.Fake", "/org/example/Fake", "org.example.Fake", member);
        message.setArguments(arguments);
        return QDBusConnection::systemBus().call(message, QDBus::Block, 5000);
    };
    const QDBusMessage answer = call("CanDo", {});
    ASSERT_EQ(answer.type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(answer.arguments().value(0).toString(), "challenge");
    EXPECT_EQ(call("Refuse", {}).errorName(), "org.freedesktop.DBus.Error.AccessDenied");
    // "Show" has neither a reply nor an error set up and is still answered with a normal reply.
    EXPECT_EQ(
        call("Show", {QStringList{"file:///a", "file:///b"}, QString("id"), false}).type(), QDBusMessage::ReplyMessage);

    const QList<FakeDBusService::Call> calls = fake.calls();
    // The refused call is recorded too, so three calls give three entries, in the order they were
    // made.
    ASSERT_EQ(calls.size(), 3);
    EXPECT_EQ(calls[0].member, "CanDo");
    EXPECT_EQ(calls[2].member, "Show");
    // Arguments are kept as JSON, so the string list becomes an array within the array.
    EXPECT_EQ(calls[2].arguments, (QJsonArray{QJsonArray{"file:///a", "file:///b"}, "id", false}));
}

TEST(LogCapture, SeesRecordsFromEveryThread)
{
    LogCapture capture;
    std::thread other([] { LOG(ERROR) << "from another thread"; });
    // Joining first makes sure that the error is recorded before the warning, so front() below is
    // the record from the other thread.
    other.join();
    LOG(WARNING) << "from this thread";
    EXPECT_EQ(capture.messages(google::GLOG_ERROR), std::vector<std::string>{"from another thread"});
    EXPECT_EQ(capture.messages(google::GLOG_WARNING), std::vector<std::string>{"from this thread"});
    EXPECT_EQ(capture.records().front().file, "test_TestSupport.cpp");
    EXPECT_EQ(capture.records().front().path, "tests/test_TestSupport.cpp");
}

TEST(ScopedEnvironmentVariable, RestoresTheOldValue)
{
    qputenv("ZQTUTIL_TEST_VARIABLE", "old");
    {
        ScopedEnvironmentVariable scoped("ZQTUTIL_TEST_VARIABLE", "new");
        EXPECT_EQ(qgetenv("ZQTUTIL_TEST_VARIABLE"), "new");
        // A null QByteArray stands for a variable that is to be unset within the scope.
        ScopedEnvironmentVariable removed("ZQTUTIL_TEST_UNSET", QByteArray());
        EXPECT_FALSE(qEnvironmentVariableIsSet("ZQTUTIL_TEST_UNSET"));
    }
    // Read after the block, because the old value comes back when the object is destroyed.
    EXPECT_EQ(qgetenv("ZQTUTIL_TEST_VARIABLE"), "old");
    qunsetenv("ZQTUTIL_TEST_VARIABLE");
}
