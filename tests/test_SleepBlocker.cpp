#include <Util/AsyncService.h>
#include <Util/SleepBlocker.h>

#include "support/FakeDBusService.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

using Zelvan::Util::AsyncService;
using Zelvan::Util::SleepBlocker;
using ZQtUtilTest::FakeDBusService;

namespace {

// Against a stand-in login manager on the suite's private system bus.
class SleepBlockerTest : public ::testing::Test
{
protected:
    // A failed ASSERT in SetUp keeps the test's body from running, so no call leaves for another
    // bus.
    void SetUp() override
    {
        // The real login manager must stay out of reach whatever a test does.
        ASSERT_TRUE(qgetenv("DBUS_SYSTEM_BUS_ADDRESS").contains("/tmp/zqtutil-test-sandbox-"))
            << "the system bus is not the sandbox's";
    }

    static std::unique_ptr<FakeDBusService> startLoginManager(const QMap<QString, QString>& replies = {},
        const QMap<QString, QString>& errors = {}, const QStringList& descriptors = {"Inhibit"})
    {
        FakeDBusService::Options options = FakeDBusService::loginManager();
        options.replies = replies;
        options.errors = errors;
        options.descriptors = descriptors;
        return start(options);
    }

    // A login manager that grants every block `delayMs` after it was asked.
    static std::unique_ptr<FakeDBusService> startSlowLoginManager(int delayMs)
    {
        FakeDBusService::Options options = FakeDBusService::loginManager();
        options.descriptors = QStringList{"Inhibit"};
        options.delaysMs.insert("Inhibit", delayMs);
        return start(options);
    }

    static std::unique_ptr<FakeDBusService> start(const FakeDBusService::Options& options)
    {
        auto fake = std::make_unique<FakeDBusService>(options);
        return fake->isReady() ? std::move(fake) : nullptr;
    }

    // The login manager sees a block end once every copy of its descriptor is closed.
    static bool released(const FakeDBusService& logind, int count = 1)
    {
        // Closing is noticed asynchronously, so this runs the event loop until the count matches
        // exactly, for at most five seconds.
        return QTest::qWaitFor([&] { return logind.closedDescriptors() == count; }, 5000);
    }

    // Long enough for the fake to notice a descriptor that was closed.
    static void settle() { QTest::qWait(200); }

    // In the order Inhibit takes them: what to block, who asks, why, and the mode.
    static QJsonArray inhibitArguments(const QString& reason)
    {
        return {"sleep:idle", QCoreApplication::applicationName(), reason, "block"};
    }
};

struct AnswerCase
{
    const char* name;
    QMap<QString, QString> replies;
    QMap<QString, QString> errors;
    QStringList descriptors;
    // The expected result, not an input to the fake.
    bool granted;
};

void PrintTo(const AnswerCase& row, std::ostream* os)
{
    *os << row.name;
}

class LoginManagerAnswer : public SleepBlockerTest, public ::testing::WithParamInterface<AnswerCase>
{
};

TEST_P(LoginManagerAnswer, DecidesWhetherTheBlockIsGranted)
{
    const AnswerCase& row = GetParam();
    const auto logind = startLoginManager(row.replies, row.errors, row.descriptors);
    ASSERT_TRUE(logind);
    {
        // The inner scope destroys the blocker before the wait for its release, while the fake is
        // still running.
        const SleepBlocker blocker("Burning a disc");
        EXPECT_EQ(blocker.IsGranted(), row.granted);
        const QList<FakeDBusService::Call> calls = logind->calls();
        ASSERT_EQ(calls.size(), 1);
        EXPECT_EQ(calls[0].member, "Inhibit");
        EXPECT_EQ(calls[0].arguments, inhibitArguments("Burning a disc"));
    }
    // A refusal hands out no descriptor, so waiting for one to close would only time out.
    if (row.granted) {
        EXPECT_TRUE(released(*logind));
    }
}

// A call that succeeds is not enough: a reply without a descriptor, or with a string in its place,
// counts as a refusal just like an error.
INSTANTIATE_TEST_SUITE_P(SleepBlocker, LoginManagerAnswer,
    ::testing::Values(AnswerCase{"Descriptor", {}, {}, {"Inhibit"}, true},
        AnswerCase{"AccessDenied", {}, {{"Inhibit", "org.freedesktop.DBus.Error.AccessDenied"}}, {}, false},
        AnswerCase{"NoDescriptorInTheReply", {}, {}, {}, false},
        AnswerCase{"TextInsteadOfADescriptor", {{"Inhibit", "s:/run/inhibit"}}, {}, {}, false}),
    [](const ::testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

// With nobody answering on the bus, the constructor must still return normally and report no
// grant.
TEST_F(SleepBlockerTest, WithoutALoginManagerNothingIsGranted)
{
    const SleepBlocker blocker("Burning a disc");
    EXPECT_FALSE(blocker.IsGranted());
}

TEST_F(SleepBlockerTest, NestedBlockersShareOneBlockUntilTheLastGoes)
{
    const auto logind = startLoginManager();
    ASSERT_TRUE(logind);
    auto outer = std::make_unique<SleepBlocker>("Exporting");
    {
        const SleepBlocker inner("Exporting one file");
        EXPECT_TRUE(inner.IsGranted());
    }
    // Created while outer still lives, so it joins the existing block instead of asking for a new
    // one.
    auto later = std::make_unique<SleepBlocker>("Uploading");
    EXPECT_TRUE(later->IsGranted());
    // The blocker that asked goes first, yet the block must stay because it belongs to all of
    // them.
    outer.reset();
    // That nothing happens cannot be waited for as a condition, so a fixed pause stands before the
    // check.
    settle();
    EXPECT_EQ(logind->closedDescriptors(), 0) << "a blocker is still alive";
    later.reset();
    EXPECT_TRUE(released(*logind));

    const QList<FakeDBusService::Call> calls = logind->calls();
    ASSERT_EQ(calls.size(), 1) << "one block for the process";
    // Only the first blocker's reason reaches the login manager; those of the other two are not
    // sent.
    EXPECT_EQ(calls[0].arguments, inhibitArguments("Exporting"));
}

TEST_F(SleepBlockerTest, AfterARefusalTheNextBlockerAsksAgain)
{
    const SleepBlocker refused("Exporting");
    EXPECT_FALSE(refused.IsGranted());
    const auto logind = startLoginManager();
    ASSERT_TRUE(logind);
    {
        // No block is held yet, so this one asks, although another blocker is already alive.
        const SleepBlocker granted("Exporting, second try");
        EXPECT_TRUE(granted.IsGranted());
        EXPECT_EQ(logind->calls().size(), 1);
    }
    // The refused blocker still counts: the number alive falls from two to one and not to zero, so
    // the descriptor stays open.
    settle();
    EXPECT_EQ(logind->closedDescriptors(), 0) << "the refused blocker still holds its place";
}

TEST_F(SleepBlockerTest, TheLastBlockerGivesTheBlockBackFromAnyThread)
{
    const auto logind = startLoginManager();
    ASSERT_TRUE(logind);
    auto first = std::make_unique<SleepBlocker>("Rendering");
    // An optional lets one thread construct the blocker and another destroy it in the same place.
    std::optional<SleepBlocker> onWorker;
    // Joined at once, so the steps run strictly one after another; what varies is the thread, not
    // the timing.
    std::thread([&] { onWorker.emplace("Rendering on a worker"); }).join();
    EXPECT_TRUE(onWorker->IsGranted());
    first.reset();
    std::thread([&] { onWorker.reset(); }).join();
    EXPECT_TRUE(released(*logind));
    EXPECT_EQ(logind->calls().size(), 1);
}

// --- Blockers on several threads at once

// Holds every thread that arrives until `count` have.
class Barrier
{
public:
    explicit Barrier(int count) : m_count(count) {}

    void arriveAndWait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (++m_arrived == m_count)
            m_all.notify_all();
        else
            m_all.wait(lock, [this] { return m_arrived == m_count; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_all;
    const int m_count;
    int m_arrived = 0;
};

TEST_F(SleepBlockerTest, ASlowLoginManagerHoldsUpNoOtherThread)
{
    const auto logind = startSlowLoginManager(3000);
    ASSERT_TRUE(logind);
    std::atomic<bool> firstMade{false};
    std::atomic<bool> firstGranted{false};
    std::atomic<bool> release{false};
    std::thread asking([&] {
        const SleepBlocker first("Rendering");
        firstGranted = first.IsGranted();
        firstMade = true;
        while (!release)
            std::this_thread::yield();
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return logind->calls().size() == 1; }, 5000));

    // Made and ended while the login manager has not answered the first yet.
    std::optional<SleepBlocker> sharing;
    std::thread([&] {
        {
            const SleepBlocker made("Rendering a preview");
        }
        sharing.emplace("Rendering the sound");
    }).join();
    EXPECT_FALSE(firstMade) << "the second thread waited for the login manager's answer to the first";

    EXPECT_TRUE(sharing->IsGranted()) << "it waits for the answer it shares";
    EXPECT_TRUE(firstMade);
    release = true;
    asking.join();
    EXPECT_TRUE(firstGranted);
    EXPECT_EQ(logind->closedDescriptors(), 0) << "a blocker is still alive";
    sharing.reset();
    EXPECT_TRUE(released(*logind));
    EXPECT_EQ(logind->calls().size(), 1);
}

// The first blockers arrive together while the login manager takes its time; then every
// thread makes and ends nested blockers at once while the block is held.
TEST_F(SleepBlockerTest, BlockersOfManyThreadsAtOnceTakeOneBlockAndGiveItBackOnce)
{
    const auto logind = startSlowLoginManager(300);
    ASSERT_TRUE(logind);
    constexpr int threadCount = 8;
    constexpr int nestedPerThread = 200;
    Barrier allMade(threadCount);
    Barrier allDone(threadCount);
    std::atomic<int> refused{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([&] {
            const SleepBlocker first("Exporting");
            allMade.arriveAndWait();
            for (int i = 0; i < nestedPerThread; ++i) {
                const SleepBlocker nested("Exporting one file");
                refused += nested.IsGranted() ? 0 : 1;
            }
            refused += first.IsGranted() ? 0 : 1;
            allDone.arriveAndWait();
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_EQ(refused, 0);
    EXPECT_TRUE(released(*logind));
    settle();
    EXPECT_EQ(logind->closedDescriptors(), 1);
    EXPECT_EQ(logind->calls().size(), 1) << "one block for the process";
}

// --- AsyncService holding a block for its job

TEST_F(SleepBlockerTest, AJobThatKeepsAwakeHoldsABlockWhileItRuns)
{
    const auto logind = startLoginManager();
    ASSERT_TRUE(logind);
    AsyncService service;
    // Starts at -1 to tell a job that never ran from one that saw no call. It is atomic because
    // the job writes it on another thread.
    std::atomic<int> callsSeenByTheJob{-1};
    bool finished = false;
    // The runner is a temporary, so the job starts at the end of this statement, when keepAwake
    // and onFinished are already set.
    service.post([&](AsyncService::Reporter*) { callsSeenByTheJob = logind->calls().size(); })
        .keepAwake("Encoding the video")
        .onFinished([&] { finished = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished; }, 10000));
    EXPECT_EQ(callsSeenByTheJob, 1) << "blocked from the job's start";
    EXPECT_TRUE(released(*logind)) << "given back when the job ended";
    ASSERT_EQ(logind->calls().size(), 1);
    EXPECT_EQ(logind->calls()[0].arguments, inhibitArguments("Encoding the video"));
}

struct JobCase
{
    const char* name;
    bool keepAwake;
    bool loginManager;
    bool throws;
    // Checked only when a fake runs, since nothing else records calls.
    int expectedCalls;
};

void PrintTo(const JobCase& row, std::ostream* os)
{
    *os << row.name;
}

class JobThatMayKeepAwake : public SleepBlockerTest, public ::testing::WithParamInterface<JobCase>
{
};

TEST_P(JobThatMayKeepAwake, RunsAndEndsAsUsual)
{
    const JobCase& row = GetParam();
    const auto logind = row.loginManager ? startLoginManager() : nullptr;
    // A fake that failed to start would otherwise pass for the case without a login manager.
    ASSERT_EQ(bool(logind), row.loginManager);
    AsyncService service;
    bool ran = false;
    QString end;
    {
        // Kept in a named runner so that keepAwake can be left out; the job waits until the runner
        // is destroyed.
        AsyncService::TaskRunner runner = service.post([&](AsyncService::Reporter*) {
            ran = true;
            // Leaving the job by this exception leads to onCancelled instead of onFinished, and
            // the block must be given back on that path too.
            if (row.throws)
                throw AsyncService::Cancelled();
        });
        if (row.keepAwake)
            runner.keepAwake("Encoding");
        runner.onCancelled([&] { end = "cancelled"; }).onFinished([&] { end = "finished"; });
    } // the job starts here
    ASSERT_TRUE(QTest::qWaitFor([&] { return !end.isEmpty(); }, 10000));
    EXPECT_TRUE(ran);
    EXPECT_EQ(end, row.throws ? "cancelled" : "finished");
    if (logind) {
        EXPECT_EQ(logind->calls().size(), row.expectedCalls);
        if (row.expectedCalls > 0) {
            EXPECT_TRUE(released(*logind));
        }
    }
}

// The middle case shows that a job which cannot get its block still runs and finishes.
INSTANTIATE_TEST_SUITE_P(SleepBlocker, JobThatMayKeepAwake,
    ::testing::Values(JobCase{"NotAsked", false, true, false, 0},
        JobCase{"WithoutALoginManager", true, false, false, 0},
        JobCase{"ThatThrowsGivesTheBlockBack", true, true, true, 1}),
    [](const ::testing::TestParamInfo<JobCase>& info) { return std::string(info.param.name); });

} // namespace
