#include <Util/SingleInstance.h>

#include "Util/SingleInstanceMessage_p.h"

#include "support/QtPrinters.h"
#include "support/ReportingProcess.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <set>

using Zelvan::Util::SingleInstance;
namespace Message = Zelvan::Util::SingleInstanceMessage;

namespace {

const QString s_helper = QStringLiteral(ZQTUTIL_TEST_SINGLE_INSTANCE);

// One start of the helper application (tests/helpers/SingleInstanceChildMain.cpp).
class Instance : public ZQtUtilTest::ReportingProcess
{
public:
    explicit Instance(const QStringList& arguments) : ReportingProcess(s_helper, arguments) {}
    Instance(const QStringList& arguments, const Options& options) : ReportingProcess(s_helper, arguments, options) {}

    // The next message a primary reported.
    QJsonObject message() { return object(); }
};

QJsonObject messageOf(const QStringList& arguments, const QString& folder)
{
    return {{"arguments", QJsonArray::fromStringList(arguments)}, {"folder", folder}};
}

enum class Disturbance { None, PrimaryKilled, PrimaryHung };

struct StartOrder
{
    const char* name;
    int atOnce; // processes started together at first
    Disturbance disturbance;

    friend void PrintTo(const StartOrder& row, std::ostream* os) { *os << row.name; }
};

class StartOrders : public ::testing::TestWithParam<StartOrder>
{
};

TEST_P(StartOrders, ElectOnePrimaryThatGetsEveryMessage)
{
    const StartOrder& row = GetParam();
    const QString key = ZQtUtilTest::currentTestId();
    std::list<Instance> started;
    for (int i = 0; i < row.atOnce; ++i)
        started.emplace_back(QStringList{key, "start", QString::number(i)});
    Instance* primary = nullptr;
    std::set<QString> expected;
    int i = 0;
    for (Instance& instance : started) {
        const QString role = instance.line();
        if (role == "primary") {
            EXPECT_EQ(primary, nullptr) << "two primaries";
            primary = &instance;
        } else {
            EXPECT_EQ(role, "secondary");
            EXPECT_EQ(instance.line(), "confirmed");
            expected.insert(QString::number(i));
        }
        ++i;
    }
    ASSERT_NE(primary, nullptr) << "no primary";
    std::set<QString> received;
    for (std::size_t count = 0; count < expected.size(); ++count) {
        const QJsonArray arguments = primary->message()["arguments"].toArray();
        ASSERT_EQ(arguments.size(), 2);
        received.insert(arguments[1].toString());
    }
    EXPECT_EQ(received, expected);

    if (row.disturbance == Disturbance::PrimaryKilled) {
        // The kernel gives the lock back; the socket left behind is no obstacle.
        primary->kill();
        Instance next({key, "after"});
        ASSERT_EQ(next.line(), "primary");
        Instance secondary({key, "to the new one"});
        ASSERT_EQ(secondary.line(), "secondary");
        EXPECT_EQ(secondary.line(), "confirmed");
        EXPECT_EQ(next.message()["arguments"], QJsonArray({"to the new one"}));
    }
    if (row.disturbance == Disturbance::PrimaryHung) {
        primary->suspend();
        Instance::Options options;
        options.environment.insert("ZQTUTIL_TEST_TIMEOUT_MS", "1000");
        QElapsedTimer clock;
        clock.start();
        Instance secondary({key, "while it hangs"}, options);
        ASSERT_EQ(secondary.line(), "secondary") << "a hung primary still holds its lock";
        EXPECT_EQ(secondary.line(), "unconfirmed");
        EXPECT_GE(clock.elapsed(), 1000) << "gave up before its timeout";
        EXPECT_LT(clock.elapsed(), 10000) << "waited far beyond its timeout";
        // Once it goes on, it serves again. The message sent meanwhile may come first: it was
        // sent whole, and a primary that confirms too late may take it.
        primary->resume();
        Instance after({key, "after it woke"});
        ASSERT_EQ(after.line(), "secondary");
        EXPECT_EQ(after.line(), "confirmed");
        QJsonArray arguments = primary->message()["arguments"].toArray();
        if (arguments == QJsonArray({"while it hangs"}))
            arguments = primary->message()["arguments"].toArray();
        EXPECT_EQ(arguments, QJsonArray({"after it woke"}));
    }
}

INSTANTIATE_TEST_SUITE_P(SingleInstance, StartOrders,
    ::testing::Values(StartOrder{"One", 1, Disturbance::None}, StartOrder{"TwoAtOnce", 2, Disturbance::None},
        StartOrder{"TwentyAtOnce", 20, Disturbance::None},
        StartOrder{"PrimaryKilledAndRestarted", 1, Disturbance::PrimaryKilled},
        StartOrder{"PrimaryHung", 1, Disturbance::PrimaryHung}),
    [](const ::testing::TestParamInfo<StartOrder>& info) { return std::string(info.param.name); });

TEST(SingleInstance, ArgumentsAndTheWorkingFolderArriveExactly)
{
    const QString key = ZQtUtilTest::currentTestId();
    Instance primary({key});
    ASSERT_EQ(primary.line(), "primary");
    QTemporaryDir place;
    const QString folder = place.filePath("Größe mit Leerzeichen 'und' Zeichen");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QStringList arguments{"plain", "with  two spaces", "\"double quoted\"", "it's", "", "Größe – 日本語 😀",
        "--flag=x y", "C:\\back\\slash\\", "tab\there", "new\nline", " ", "$HOME", "*", "-"};
    Instance::Options options;
    options.workingFolder = folder;
    Instance secondary(QStringList{key} + arguments, options);
    ASSERT_EQ(secondary.line(), "secondary");
    EXPECT_EQ(secondary.line(), "confirmed");
    EXPECT_EQ(primary.message(), messageOf(arguments, QDir(folder).canonicalPath()));

    // No arguments at all arrive as none.
    Instance bare({key});
    ASSERT_EQ(bare.line(), "secondary");
    EXPECT_EQ(bare.line(), "confirmed");
    EXPECT_EQ(primary.message()["arguments"], QJsonArray());
}

TEST(SingleInstance, APrimaryAnswersNothingItselfAndKeysStandApart)
{
    const QString key = ZQtUtilTest::currentTestId();
    SingleInstance first(key);
    EXPECT_TRUE(first.isPrimary());
    EXPECT_EQ(first.errorString(), QString());
    EXPECT_FALSE(first.sendToPrimary({"to myself"}, 100));
    {
        SingleInstance second(key);
        EXPECT_FALSE(second.isPrimary());
        SingleInstance other(key + " other");
        EXPECT_TRUE(other.isPrimary());
    }
    QSignalSpy received(&first, &SingleInstance::received);
    // The helper's line is read while this process's event loop runs, in which the primary
    // answers.
    Instance secondary({key, "from outside"});
    ASSERT_EQ(secondary.line(), "secondary");
    EXPECT_EQ(secondary.line(), "confirmed");
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.count() == 1; }, 5000));
    EXPECT_EQ(received[0][0].toStringList(), QStringList{"from outside"});
}

QByteArray header(const char* magic, quint32 length)
{
    QByteArray bytes(magic, 4);
    char big[4];
    qToBigEndian(length, big);
    return bytes + QByteArray(big, 4);
}

QByteArray field(const QByteArray& utf8)
{
    char big[4];
    qToBigEndian(quint32(utf8.size()), big);
    return QByteArray(big, 4) + utf8;
}

struct HostileCase
{
    const char* name;
    QByteArray bytes;
    bool droppedAtOnce; // or only after the 5 s a peer has for its message

    friend void PrintTo(const HostileCase& row, std::ostream* os) { *os << row.name; }
};

class HostilePeer : public ::testing::TestWithParam<HostileCase>
{
};

// A peer of the same user sends what the row says; the primary drops it without a signal,
// and serves a well-behaved secondary meanwhile.
TEST_P(HostilePeer, IsDroppedWhileOthersAreServed)
{
    const HostileCase& row = GetParam();
    const QString key = ZQtUtilTest::currentTestId();
    SingleInstance primary(key);
    ASSERT_TRUE(primary.isPrimary());
    QSignalSpy received(&primary, &SingleInstance::received);

    QLocalSocket peer;
    peer.connectToServer(primary.serverName());
    ASSERT_TRUE(peer.waitForConnected(5000));
    peer.write(row.bytes);
    peer.flush();
    QElapsedTimer clock;
    clock.start();
    const auto dropped = [&peer](int timeoutMs) {
        return QTest::qWaitFor([&peer] { return peer.state() == QLocalSocket::UnconnectedState; }, timeoutMs);
    };
    if (row.droppedAtOnce) {
        EXPECT_TRUE(dropped(4000)) << "not dropped at once";
    }

    Instance secondary({key, "well-behaved"});
    ASSERT_EQ(secondary.line(), "secondary");
    EXPECT_EQ(secondary.line(), "confirmed");
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.count() == 1; }, 5000));
    EXPECT_EQ(received[0][0].toStringList(), QStringList{"well-behaved"});
    if (!row.droppedAtOnce) {
        EXPECT_EQ(peer.state(), QLocalSocket::ConnectedState) << "dropped before the others were served";
        EXPECT_TRUE(dropped(10000)) << "the peer was never dropped";
        EXPECT_GE(clock.elapsed(), 4000) << "dropped long before its time was up";
    }
    // The primary greets every connection it takes; it answers no message of these.
    EXPECT_FALSE(peer.readAll().contains(Message::s_confirmation)) << "the peer got an answer";
    EXPECT_EQ(received.count(), 1);
}

INSTANTIATE_TEST_SUITE_P(SingleInstance, HostilePeer,
    ::testing::Values(HostileCase{"Garbage", QByteArray("GET / HTTP/1.1\r\nHost: x\r\n\r\n"), true},
        HostileCase{"AGigabyteClaimed", header("ZQSI", 1u << 30) + QByteArray(65536, 'x'), true},
        HostileCase{"JustOverTheCap", header("ZQSI", Message::s_maxPayload + 1), true},
        HostileCase{
            "AFieldLongerThanThePayload", header("ZQSI", 9) + field("a") + QByteArray::fromHex("ffffffff"), true},
        HostileCase{"InvalidUtf8", header("ZQSI", 15) + field("") + field("") + field("\xc3\x28\xff"), true},
        HostileCase{"NoTokenField", header("ZQSI", 5) + field("/"), true},
        HostileCase{"ConnectsAndNeverWrites", QByteArray(), false},
        HostileCase{"StopsHalfway", header("ZQSI", 100) + field("half"), false}),
    [](const ::testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

} // namespace
