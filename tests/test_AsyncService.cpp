/*
 * Exercises AsyncService from its owning thread: jobs run one after another on a worker thread,
 * and progress and end callbacks come back through the owning thread's event loop. Posting
 * registers a task, destroying its TaskRunner starts it, and the service deletes it after its end
 * unless a callback has posted it again. Tests therefore set callbacks while the runner lives, let
 * it go, and then drain the loop. Semaphores, atomics and deliberately blocked threads fix the
 * order of events, and a shared pointer copied into a task's functions shows by its use count
 * whether the task was deleted.
 */
#include <Util/AsyncService.h>
#include <Util/FunctorExecutionForwarder.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

using Zelvan::Util::AsyncService;
using Zelvan::Util::FunctorExecutionForwarder;
using Reporter = AsyncService::Reporter;
using Task = AsyncService::Task;
using TaskRunner = AsyncService::TaskRunner;

namespace {

// Runs the owning thread's event loop until every posted task has ended.
bool drain(const AsyncService& service)
{
    // Gives up after ten seconds and returns false. A task leaves the service just before its end
    // callback runs, but the condition is polled between events, so that callback has returned by
    // the time this reports true.
    return QTest::qWaitFor([&] { return service.empty(); }, 10000);
}

// Waits for a flag set by another thread without running the event loop, so that nothing
// queued for the owning thread is delivered meanwhile.
bool spinUntil(const std::atomic<bool>& flag)
{
    // The deadline turns a job that never starts into a failed check instead of a hanging suite.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!flag.load()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// The thread of the application object, in which the tests create their services and expect their
// callbacks.
QThread* owningThread()
{
    return QCoreApplication::instance()->thread();
}

// How a job ends.
enum class Ending { Return, ThrowCancelled, ThrowStandard, ThrowInt, NoFunction };

// The rows spell out one rule: an error goes to the error callback and a cancellation to the
// cancel callback, and either falls back to the finished callback if its own is not set. There is
// no other fallback, so a cancelled job with only an error callback ends without a call. What
// counts is how the job ended, not whether cancelling was requested.
struct OutcomeCase
{
    const char* name;
    Ending ending;
    // Requested while the runner still holds the task, so before the job can start.
    bool cancelBeforeStart;
    bool setFinished, setCancelled, setError;
    const char* expected; // the end callback that runs, "" for none
};

// finished / cancelled / error: which callbacks the row sets.
const OutcomeCase s_outcomeCases[] = {
    {"ReturnWithAllCallbacks", Ending::Return, false, true, true, true, "finished"},
    {"ReturnAfterCancelRequest", Ending::Return, true, true, true, true, "finished"},
    {"ReturnWithoutFinishedCallback", Ending::Return, false, false, true, true, ""},
    {"CancelledWithAllCallbacks", Ending::ThrowCancelled, true, true, true, true, "cancelled"},
    {"CancelledWithoutRequest", Ending::ThrowCancelled, false, true, true, true, "cancelled"},
    {"CancelledWithoutCancelCallback", Ending::ThrowCancelled, true, true, false, true, "finished"},
    {"CancelledWithErrorCallbackOnly", Ending::ThrowCancelled, true, false, false, true, ""},
    {"StandardExceptionWithAllCallbacks", Ending::ThrowStandard, false, true, true, true, "error"},
    {"StandardExceptionWithoutErrorCallback", Ending::ThrowStandard, false, true, true, false, "finished"},
    {"StandardExceptionAfterCancelRequest", Ending::ThrowStandard, true, true, true, true, "error"},
    {"OtherExceptionWithAllCallbacks", Ending::ThrowInt, false, true, true, true, "error"},
    {"EmptyJobFunction", Ending::NoFunction, false, true, true, true, "error"},
    {"EmptyJobFunctionWithoutErrorCallback", Ending::NoFunction, false, true, true, false, "finished"},
};

class Outcome : public ::testing::TestWithParam<OutcomeCase>
{
};

// Returns or throws as `ending` says.
void endJob(Ending ending)
{
    // Return and NoFunction both fall to the default. An empty function never gets here, since
    // there is no job to call this.
    switch (ending) {
    case Ending::ThrowCancelled:
        throw AsyncService::Cancelled();
    case Ending::ThrowStandard:
        throw std::runtime_error("job failed");
    case Ending::ThrowInt:
        throw 42;
    default:
        break;
    }
}

} // namespace

TEST_P(Outcome, RunsTheEndCallbackThatApplies)
{
    const OutcomeCase& row = GetParam();
    AsyncService service;
    // Written by the job on the worker and read by the test, hence atomic.
    std::atomic<QThread*> jobThread{nullptr};
    std::atomic<bool> sawCancelRequest{false};
    // Stays empty for NoFunction; the service is then expected to report std::bad_function_call
    // like an error thrown by the job.
    std::function<void(Reporter*)> work;
    if (row.ending != Ending::NoFunction) {
        work = [&, ending = row.ending](Reporter* reporter) {
            jobThread = QThread::currentThread();
            sawCancelRequest = reporter->isCancelled();
            endJob(ending);
        };
    }

    std::vector<std::string> ends;
    std::exception_ptr error;
    {
        // The job starts when this runner goes at the closing brace, so the cancel request and the
        // callbacks below are in place before it can run.
        TaskRunner runner = service.post(work);
        if (row.cancelBeforeStart)
            service.cancel(runner.task);
        // Builds a callback that notes its name. The name is copied because the parameter is gone
        // when the callback runs; ends is only touched on the owning thread and needs no lock.
        auto end = [&](const char* name) {
            return [&ends, name] {
                EXPECT_EQ(QThread::currentThread(), owningThread());
                ends.push_back(name);
            };
        };
        if (row.setFinished)
            runner.onFinished(end("finished"));
        if (row.setCancelled)
            runner.onCancelled(end("cancelled"));
        if (row.setError)
            runner.onError([&, record = end("error")](std::exception_ptr e) {
                error = e;
                record();
            });
    }
    ASSERT_TRUE(drain(service));

    // An empty expected text means that no callback may run. Comparing the whole vector also
    // catches a callback that ran twice or a second one that ran as well.
    EXPECT_EQ(ends, row.expected[0] ? std::vector<std::string>{row.expected} : std::vector<std::string>{});
    if (row.ending != Ending::NoFunction) {
        EXPECT_NE(jobThread.load(), nullptr);
        EXPECT_NE(jobThread.load(), owningThread());
        // Checks both directions: a job nobody cancelled must not see a request either.
        EXPECT_EQ(sawCancelRequest.load(), row.cancelBeforeStart) << "a request made before the start is seen";
    }
    if (std::string(row.expected) != "error")
        return;
    ASSERT_TRUE(error);
    // The type inside an exception_ptr shows only by rethrowing it. Each handler checks that its
    // type belongs to the row's ending, so a swapped exception fails too.
    try {
        std::rethrow_exception(error);
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(row.ending, Ending::ThrowStandard);
        EXPECT_STREQ(e.what(), "job failed");
    } catch (const std::bad_function_call&) {
        EXPECT_EQ(row.ending, Ending::NoFunction);
    } catch (int value) {
        EXPECT_EQ(row.ending, Ending::ThrowInt);
        EXPECT_EQ(value, 42);
    }
}

INSTANTIATE_TEST_SUITE_P(
    AsyncService, Outcome, ::testing::ValuesIn(s_outcomeCases), [](const auto& info) { return info.param.name; });

TEST(AsyncService, RunsOneJobAtATimeInStartOrder)
{
    AsyncService service;
    std::mutex mutex;
    std::vector<std::string> jobs; // written by the jobs, under the mutex
    std::vector<int> ends;
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    std::set<QThread*> threads;

    // Held by pointer so that the test can destroy the runners, and thereby start the jobs, in an
    // order of its own choosing.
    std::unique_ptr<TaskRunner> runners[3];
    for (int i = 0; i < 3; ++i) {
        runners[i] = std::make_unique<TaskRunner>(service.post([&, i](Reporter*) {
            // The increment yields the new count, so anything above 1 means that another job has
            // not reached its decrement yet.
            if (++running > 1)
                overlapped = true;
            {
                const std::lock_guard<std::mutex> lock(mutex);
                jobs.push_back("start " + std::to_string(i));
                threads.insert(QThread::currentThread());
            }
            // Long enough for a second job to start, if the service let one run beside it.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            {
                const std::lock_guard<std::mutex> lock(mutex);
                jobs.push_back("end " + std::to_string(i));
            }
            --running;
        }));
        // Needs no mutex, unlike jobs: end callbacks run on the owning thread.
        runners[i]->onFinished([&ends, i] { ends.push_back(i); });
    }
    // Started in the order the runners go, not the order of posting.
    for (int i : {2, 0, 1})
        runners[i].reset();
    ASSERT_TRUE(drain(service));

    EXPECT_FALSE(overlapped.load());
    // Strict start and end pairs show that the jobs did not interleave, and the order 2, 0, 1 that
    // destroying the runner is what queues a job.
    EXPECT_EQ(jobs, (std::vector<std::string>{"start 2", "end 2", "start 0", "end 0", "start 1", "end 1"}));
    EXPECT_EQ(ends, (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(threads.size(), 1u) << "one worker thread";
}

// The progress value serves as the signal that the job is running: its callback cancels the task,
// the job sees the request and throws. The cancel thus arrives during the run, without any guess
// about timing.
TEST(AsyncService, CancelWhileTheJobRuns)
{
    AsyncService service;
    std::vector<std::string> events;
    TaskRunner runner = service.post([](Reporter* reporter) {
        reporter->reportProgress(1);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // If the request never came, the loop would stop at the deadline, throwIfCancelled() would
        // not throw, and the task would end as "finished", which the comparison below reports.
        while (!reporter->isCancelled() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        reporter->throwIfCancelled();
    });
    // Kept apart because moving the runner further down sets its task pointer to null, while the
    // callback still needs the task.
    Task* const task = runner.task;
    runner
        .onProgress([&](int value) {
            events.push_back("progress " + std::to_string(value));
            service.cancel(task);
        })
        .onCancelled([&] { events.push_back("cancelled"); })
        .onFinished([&] { events.push_back("finished"); });
    {
        // Takes the task over and starts it at the end of this block, although the variable runner
        // lives on to the end of the test.
        TaskRunner started(std::move(runner));
    }
    ASSERT_TRUE(drain(service));
    EXPECT_EQ(events, (std::vector<std::string>{"progress 1", "cancelled"}));
}

TEST(AsyncService, CancelIgnoresTasksThatAreNotRegistered)
{
    AsyncService service;
    // Lives on the stack, so it must not be posted: the service deletes the tasks it takes.
    Task neverPosted;
    Task* completed = nullptr;
    {
        TaskRunner runner = service.post([](Reporter*) {});
        completed = runner.task;
    }
    ASSERT_TRUE(drain(service));

    // By now completed points to a task that was deleted after its end. The service may therefore
    // only compare such an address with those it holds, not look behind it. The cast gives the
    // braced list a single element type, which nullptr would prevent.
    for (Task* task : {static_cast<Task*>(nullptr), &neverPosted, completed}) {
        service.cancel(task);
        EXPECT_FALSE(service.contains(task));
    }
    EXPECT_TRUE(service.empty());
}

TEST(AsyncService, EmptyAndContainsOverATasksLife)
{
    AsyncService service;
    EXPECT_TRUE(service.empty());

    std::atomic<bool> running{false};
    // Keeps the job from returning until the checks for the running state are done, so these do
    // not depend on timing.
    QSemaphore mayReturn;
    std::vector<std::pair<bool, bool>> seenAtTheEnd; // contains, empty, inside onFinished
    Task* task = nullptr;
    {
        TaskRunner runner = service.post([&](Reporter*) {
            running = true;
            mayReturn.acquire();
        });
        task = runner.task;
        runner.onFinished([&] { seenAtTheEnd.emplace_back(service.contains(task), service.empty()); });
        EXPECT_TRUE(service.contains(task)) << "posted, not started";
        EXPECT_FALSE(service.empty());
    }
    EXPECT_TRUE(service.contains(task)) << "started, maybe not running yet";
    // Waits without the event loop, so that the state is inspected before anything is delivered to
    // this thread.
    ASSERT_TRUE(spinUntil(running));
    EXPECT_TRUE(service.contains(task)) << "running";
    EXPECT_FALSE(service.empty());

    mayReturn.release();
    ASSERT_TRUE(drain(service));
    // One pair of contains = false and empty = true: the task is taken out before its callback
    // runs, which is also what lets a callback post the same task again.
    EXPECT_EQ(seenAtTheEnd, (std::vector<std::pair<bool, bool>>{{false, true}}))
        << "the task is gone when its end callback runs";
}

TEST(AsyncService, PostingACallerBuiltTask)
{
    AsyncService service;
    std::vector<std::string> ends;
    // Plain new without a matching delete: posting hands the task to the service, which deletes it
    // after its end.
    auto* task = new Task;
    // A leftover from an earlier run. If post() kept it, a job that returns normally could still
    // be taken for a failed one.
    task->error = std::make_exception_ptr(std::runtime_error("left from before"));
    task->work = [](Reporter* reporter) { reporter->reportProgress(5); };
    task->onProgress = [&](int value) { ends.push_back("progress " + std::to_string(value)); };
    task->onFinished = [&] { ends.push_back("finished"); };
    task->onError = [&](std::exception_ptr) { ends.push_back("error"); };
    {
        TaskRunner runner = service.post(task);
        EXPECT_EQ(runner.task, task);
        EXPECT_EQ(task->service, &service);
        EXPECT_FALSE(task->error) << "reset by post";

        // The second post gets an empty runner. When both runners go at the end of the block, only
        // the first has a task to start, so the job runs once.
        TaskRunner again = service.post(task);
        EXPECT_EQ(again.task, nullptr) << "already registered";
    }
    ASSERT_TRUE(drain(service));
    EXPECT_EQ(ends, (std::vector<std::string>{"progress 5", "finished"})) << "the task ran once";

    // An empty runner still takes callbacks and drops them, so a caller can chain its calls
    // without checking the task first.
    TaskRunner none = service.post(static_cast<Task*>(nullptr));
    EXPECT_EQ(none.task, nullptr);
    none.onFinished([&] { ends.push_back("never"); });
    EXPECT_TRUE(service.empty());
}

TEST(AsyncService, RunnersMoveAndAreNotCopied)
{
    static_assert(!std::is_copy_constructible_v<TaskRunner>, "two copies would start the task twice");
    static_assert(std::is_nothrow_move_constructible_v<TaskRunner>);

    AsyncService service;
    int finished = 0;
    std::atomic<int> runs{0};
    // Outlives the block below, so that the end of the moved-from runner and the start of the task
    // are two separate moments.
    std::unique_ptr<TaskRunner> target;
    {
        TaskRunner source = service.post([&](Reporter*) { ++runs; });
        source.onFinished([&] { ++finished; });
        target = std::make_unique<TaskRunner>(std::move(source));
        // The null pointer is what keeps the source from starting the task when it goes at the end
        // of this block.
        EXPECT_EQ(source.task, nullptr);
    }
    target.reset();
    ASSERT_TRUE(drain(service));
    EXPECT_EQ(runs.load(), 1) << "started once, by the runner it was moved to";
    EXPECT_EQ(finished, 1);
}

TEST(AsyncService, ProgressArrivesInOrderOnTheOwningThreadBeforeTheEnd)
{
    AsyncService service;
    constexpr int count = 1000;
    std::vector<int> values;
    // Starts at a value no vector size can have, so a finished callback that never ran is told
    // apart from one that saw no values.
    int valuesAtTheEnd = -1;
    // The temporary runner lives until the end of the whole statement, so the chained callbacks
    // are set before the job starts. Most tests here rely on this.
    service
        .post([](Reporter* reporter) {
            for (int i = 0; i < count; ++i)
                reporter->reportProgress(i);
        })
        .onProgress([&](int value) {
            EXPECT_EQ(QThread::currentThread(), owningThread());
            // Callbacks run one at a time on the owning thread, so the vector needs no lock.
            values.push_back(value);
        })
        .onFinished([&] { valuesAtTheEnd = int(values.size()); });
    ASSERT_TRUE(drain(service));

    ASSERT_EQ(values.size(), size_t(count));
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(values[i], i);
    EXPECT_EQ(valuesAtTheEnd, count);
}

// The first job returns, the second lets the helper send 2 through the first job's reporter, and
// only then does the owning thread run its event loop again. It finds the first end queued ahead
// of the 2.
TEST(AsyncService, ProgressArrivingAfterTheEndIsDropped)
{
    AsyncService service;
    std::vector<int> values;
    bool ended = false;
    QSemaphore secondJobStarted, lateValueSent;
    std::thread helper;

    // A thread of the first job's own sends a value once that job has returned and its end
    // is on its way (the worker has moved on to the second job), but before the owning
    // thread has delivered that end: the value arrives after the end.
    service
        .post([&](Reporter* reporter) {
            // The reporter pointer is copied, since the job's parameter is gone once the job has
            // returned. The reporter itself is still there, because the task is deleted only after
            // its end is delivered.
            helper = std::thread([&, reporter] {
                secondJobStarted.acquire();
                reporter->reportProgress(2);
                lateValueSent.release();
            });
            reporter->reportProgress(1);
        })
        .onProgress([&](int value) {
            EXPECT_FALSE(ended);
            values.push_back(value);
        })
        .onFinished([&] { ended = true; });
    // Jobs do not overlap, so the start of this one proves that the first has returned.
    service.post([&](Reporter*) { secondJobStarted.release(); });
    // Blocks the owning thread without its event loop, so the first end cannot be delivered before
    // the late value was sent.
    lateValueSent.acquire();

    // This end is sent after the late value, so it is delivered after it.
    bool lastEnded = false;
    // Draining would not be enough here, as the service may be empty while the late value is still
    // to be looked at. This end is queued behind it and marks the point where it has been handled.
    service.post([](Reporter*) {}).onFinished([&] { lastEnded = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return lastEnded; }, 10000));
    // A std::thread that is destroyed while still joinable terminates the process.
    helper.join();
    EXPECT_TRUE(ended);
    EXPECT_EQ(values, (std::vector<int>{1}));
}

TEST(AsyncService, ProgressThroughAnEarlierJobsReporterAfterItsEndIsDropped)
{
    AsyncService service;
    std::vector<int> firstValues, secondValues;
    // Needs no lock or atomic: it is written and read by jobs of the same worker, one after the
    // other.
    Reporter* firstReporter = nullptr; // handed from job to job on the worker
    std::atomic<bool> secondReported{false};

    service.post([&](Reporter* reporter) { firstReporter = reporter; }).onProgress([&](int value) {
        firstValues.push_back(value);
    });
    // The worker runs this after the first job returned, when the first end is on its way
    // but not delivered (the owning thread waits without its event loop), so the reporter
    // still lives; the value, sent after that end, arrives after it.
    service
        .post([&](Reporter* reporter) {
            // The value belongs to a task that has ended and must not be credited to the job now
            // running, so 1 may show up in neither vector.
            firstReporter->reportProgress(1);
            reporter->reportProgress(2);
            secondReported = true;
        })
        .onProgress([&](int value) { secondValues.push_back(value); });
    ASSERT_TRUE(spinUntil(secondReported));
    ASSERT_TRUE(drain(service));
    EXPECT_TRUE(firstValues.empty());
    EXPECT_EQ(secondValues, (std::vector<int>{2}));
}

// --- coalesced progress

namespace {

// One delivered value and when it arrived, in milliseconds since the job was posted.
struct Delivery
{
    int value;
    // Taken when the callback runs, not when the job reported the value.
    qint64 atMs;
};

// One row per way a job can end, because each of them has to hand over the last value before its
// own callback.
struct CoalescingCase
{
    const char* name;
    Ending ending;
    const char* endCallback;
};

// gtest finds this through the type's namespace and prints the row's name with it; without it the
// message would show the raw bytes of the struct.
void PrintTo(const CoalescingCase& row, std::ostream* os)
{
    *os << row.name;
}

class CoalescedProgress : public ::testing::TestWithParam<CoalescingCase>
{
};

} // namespace

TEST_P(CoalescedProgress, DeliversTheLatestValueAtMostOncePerIntervalAndTheLastBeforeTheEnd)
{
    const CoalescingCase& row = GetParam();
    // The job sleeps for at least a millisecond after every 1000 values, so 200,000 values take
    // 200 ms or more, which is at least five intervals of 40 ms.
    constexpr int count = 200000;
    constexpr auto interval = std::chrono::milliseconds(40);
    AsyncService service;
    QElapsedTimer clock;
    clock.start();
    std::vector<Delivery> deliveries;
    std::vector<Delivery> atTheEnd;
    std::atomic<qint64> jobMs{0};
    QString end;
    // Takes a copy of the deliveries as the end callback sees them. Anything delivered later makes
    // the two vectors differ in size.
    auto record = [&](const char* name) {
        end = name;
        atTheEnd = deliveries;
    };
    service
        .post([&](Reporter* reporter) {
            QElapsedTimer job;
            job.start();
            // Slow enough to span several intervals.
            for (int i = 1; i <= count; ++i) {
                reporter->reportProgress(i);
                if (i % 1000 == 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            // Measured before the job ends, since two of the endings throw.
            jobMs = job.elapsed();
            endJob(row.ending);
        })
        .coalesceProgress(interval)
        .onProgress([&](int value) {
            EXPECT_EQ(QThread::currentThread(), owningThread());
            deliveries.push_back({value, clock.elapsed()});
        })
        .onFinished([&] { record("finished"); })
        .onCancelled([&] { record("cancelled"); })
        .onError([&](std::exception_ptr) { record("error"); });
    ASSERT_TRUE(drain(service));

    EXPECT_EQ(end, row.endCallback);
    // Fatal, because back() below needs at least one element.
    ASSERT_FALSE(atTheEnd.empty());
    EXPECT_EQ(atTheEnd.size(), deliveries.size()) << "nothing after the end";
    EXPECT_EQ(deliveries.back().value, count) << "the last value, before the end";
    for (std::size_t i = 1; i < deliveries.size(); ++i) {
        EXPECT_GT(deliveries[i].value, deliveries[i - 1].value) << "always a later value";
        // The final one may come early, with the end.
        if (i + 1 < deliveries.size()) {
            // elapsed() gives whole milliseconds, so rounding can make a full interval look one
            // millisecond shorter. The last pair is exempt because the end does not wait for the
            // interval to run out.
            EXPECT_GE(deliveries[i].atMs - deliveries[i - 1].atMs, interval.count() - 1) << "delivery " << i;
        }
    }
    // An upper bound that shows values were merged at all: a job of 250 ms may bring at most 250 /
    // 40 + 3 = 9 deliveries out of 200,000 values.
    EXPECT_LE(qint64(deliveries.size()), jobMs / interval.count() + 3) << "one per interval, the last and the first";
}

INSTANTIATE_TEST_SUITE_P(AsyncService, CoalescedProgress,
    ::testing::Values(CoalescingCase{"Finished", Ending::Return, "finished"},
        CoalescingCase{"Cancelled", Ending::ThrowCancelled, "cancelled"},
        CoalescingCase{"Failed", Ending::ThrowStandard, "error"}),
    [](const ::testing::TestParamInfo<CoalescingCase>& info) { return std::string(info.param.name); });

// Covers a job that reports a burst and then falls silent: the latest value must come without a
// further report and without the job's end to push it out.
TEST(AsyncService, CoalescedProgressDeliversTheLatestValueWhileTheJobWaits)
{
    AsyncService service;
    QSemaphore mayEnd;
    std::vector<int> values;
    service
        .post([&](Reporter* reporter) {
            for (int i = 1; i <= 1000; ++i)
                reporter->reportProgress(i);
            // Holds the job open, so that its end cannot be what delivers the value.
            mayEnd.acquire();
        })
        .coalesceProgress(std::chrono::milliseconds(20))
        .onProgress([&](int value) { values.push_back(value); });
    // The job still runs: the value arrives by the interval, not with the end.
    const bool arrived = QTest::qWaitFor([&] { return !values.empty() && values.back() == 1000; }, 10000);
    // Released before the result is checked; otherwise a failed wait would leave the job blocked
    // and the service's destructor waiting for it.
    mayEnd.release();
    ASSERT_TRUE(drain(service));
    EXPECT_TRUE(arrived);
    EXPECT_EQ(values.back(), 1000);
}

// Values 60 ms apart with an interval of 10 ms have nothing to be merged with, so coalescing must
// not swallow any of them.
TEST(AsyncService, CoalescedValuesFarApartAreEachDelivered)
{
    AsyncService service;
    std::vector<int> values;
    service
        .post([](Reporter* reporter) {
            for (int i = 1; i <= 3; ++i) {
                reporter->reportProgress(i);
                std::this_thread::sleep_for(std::chrono::milliseconds(60));
            }
        })
        .coalesceProgress(std::chrono::milliseconds(10))
        .onProgress([&](int value) { values.push_back(value); });
    ASSERT_TRUE(drain(service));
    EXPECT_EQ(values, (std::vector<int>{1, 2, 3}));
}

// An interval of zero means no merging: all 1000 values arrive, as they do without the call.
TEST(AsyncService, AZeroIntervalDeliversEveryValue)
{
    AsyncService service;
    std::vector<int> values;
    service
        .post([](Reporter* reporter) {
            for (int i = 0; i < 1000; ++i)
                reporter->reportProgress(i);
        })
        .coalesceProgress(std::chrono::milliseconds(0))
        .onProgress([&](int value) { values.push_back(value); });
    ASSERT_TRUE(drain(service));
    ASSERT_EQ(values.size(), 1000u);
    EXPECT_EQ(values.back(), 999);
}

// The value 2 is sent after the job has returned but before its end is delivered. Unlike plain
// progress in the same spot, a coalesced value still pending then goes out with the end, just
// before the end callback, and its own queued delivery must not bring it a second time.
TEST(AsyncService, ACoalescedValueSentAsTheJobEndsComesWithTheEndAndNeverAfter)
{
    AsyncService service;
    std::vector<int> values;
    bool ended = false;
    QSemaphore firstDelivered, jobReturned, lateValueSent;
    std::thread helper;
    service
        .post([&](Reporter* reporter) {
            reporter->reportProgress(1);
            // Waits until the callback for 1 is running, because from then on the owning thread is
            // held and cannot deliver the end.
            firstDelivered.acquire();
            helper = std::thread([&, reporter] {
                jobReturned.acquire();
                // The job has returned and its end is on its way: the reporter still lives.
                reporter->reportProgress(2);
                lateValueSent.release();
            });
        })
        .coalesceProgress(std::chrono::milliseconds(1))
        .onProgress([&](int value) {
            EXPECT_FALSE(ended);
            values.push_back(value);
            if (value == 1) {
                // Held here, the owning thread delivers the end only after the late value
                // was sent, whose own delivery is then queued behind the end.
                firstDelivered.release();
                // Blocks the owning thread inside the callback until the helper has sent the 2.
                // The worker needs nothing from this thread meanwhile, so the wait ends.
                lateValueSent.acquire();
            }
        })
        .onFinished([&] { ended = true; });
    // Runs only after the first job has returned, which is what the helper waits for.
    service.post([&](Reporter*) { jobReturned.release(); });
    ASSERT_TRUE(drain(service));
    helper.join();
    EXPECT_TRUE(ended);
    EXPECT_EQ(values, (std::vector<int>{1, 2}));
}

// Covers one task in each state when the service goes: one running, one queued and one posted but
// not started. The running job may finish, the queued one must not start, and all three tasks must
// be deleted without a callback.
TEST(AsyncService, DestroyingTheServiceWaitsForTheRunningJobAndRunsNoCallback)
{
    auto service = std::make_unique<AsyncService>();
    // Copied into the tasks' functions, so the use count drops back to 1 only when those
    // functions, and with them the tasks, are gone.
    auto witness = std::make_shared<int>(0); // held by every task's functions
    std::atomic<bool> started{false}, returned{false}, askedToStop{false}, secondRan{false};
    int callbacks = 0;
    QSemaphore mayReturn;

    service
        ->post([&, witness](Reporter* reporter) {
            started = true;
            // Sent while the owning thread runs no event loop, so it is still undelivered when the
            // service is destroyed and must be dropped.
            reporter->reportProgress(1);
            mayReturn.acquire();
            reporter->reportProgress(2);
            askedToStop = reporter->isCancelled();
            returned = true;
        })
        .onProgress([&, witness](int) { ++callbacks; })
        .onFinished([&, witness] { ++callbacks; })
        .onError([&, witness](std::exception_ptr) { ++callbacks; });
    service->post([&, witness](Reporter*) { secondRan = true; }).onFinished([&, witness] { ++callbacks; });
    {
        TaskRunner neverStarted = service->post([witness](Reporter*) {});
        // An empty runner starts nothing, so the task stays registered without ever being queued.
        // Only the service's destructor can still delete it.
        neverStarted.task = nullptr;
    }
    ASSERT_TRUE(spinUntil(started));

    // The release has to come from another thread, since the owning thread is stuck in the
    // destructor until the job returns.
    std::thread releaser([&] {
        // Late enough that a destructor that did not wait would be done before it.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        mayReturn.release();
    });
    service.reset();
    EXPECT_TRUE(returned.load()) << "the destructor waited for the running job";
    releaser.join();

    // Runs the event loop for a moment, so that a delivery left in the queue would reach its
    // callback and be counted.
    QTest::qWait(20);
    EXPECT_EQ(callbacks, 0);
    EXPECT_FALSE(secondRan.load()) << "queued jobs never start";
    EXPECT_FALSE(askedToStop.load()) << "the running job is not asked to stop";
    EXPECT_EQ(witness.use_count(), 1) << "every task was deleted";
}

TEST(AsyncService, AttachedObjectsLiveOnTheWorker)
{
    AsyncService service;
    auto* forwarder = new FunctorExecutionForwarder;
    service.attach(forwarder);
    service.attach(nullptr);
    // The object has already moved to the worker's QThread, but that thread is not running before
    // a task is started.
    EXPECT_FALSE(forwarder->thread()->isRunning()) << "the worker starts with the first task";

    std::atomic<QThread*> jobThread{nullptr}, calledIn{nullptr};
    service.post([&](Reporter*) { jobThread = QThread::currentThread(); });
    // Called from the owning thread, yet expected to run in the thread the forwarder lives in, the
    // same one that runs the jobs.
    forwarder->Forward([&] { calledIn = QThread::currentThread(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return calledIn.load() != nullptr; }, 10000));
    EXPECT_EQ(calledIn.load(), jobThread.load());
    EXPECT_NE(calledIn.load(), owningThread());

    // A job may hand the object back, from the thread it lives in.
    service.post([forwarder](Reporter*) { forwarder->moveToThread(owningThread()); });
    // Once the service is empty the job has returned, so the move is complete and the object can
    // be checked and deleted from this thread.
    ASSERT_TRUE(drain(service));
    EXPECT_EQ(forwarder->thread(), owningThread());
    delete forwarder;
}

// 100,000 tasks with a random mix of endings, callbacks, progress and cancellation
// requests (before the start, or while the job runs), posted at once from the owning thread.
TEST(AsyncService, StressEveryTaskEndsOnceAfterItsProgress)
{
    constexpr int taskCount = 100000;
    // A fixed seed makes a failing run repeatable. The numbers are also the same with every
    // standard library, since they come from mt19937 by remainder and not from a distribution
    // class, whose results are left to the library.
    constexpr unsigned seed = 20240611;
    SCOPED_TRACE("seed " + std::to_string(seed));
    enum class Cancel { Never, BeforeStart, WhileRunning };
    // What one task is meant to do, drawn in advance, together with what was seen of it. The
    // checks after the run compare the two.
    struct Plan
    {
        Ending ending;
        Cancel cancel;
        int progressCount;
        bool setFinished, setCancelled, setError, setProgress;
        // Filled on the owning thread:
        Task* task = nullptr;
        int ends = 0;
        const char* end = "";
        int nextProgress = 0;
        bool progressOutOfOrder = false;
        bool progressAfterEnd = false;
        // Written by the job, read at its end:
        bool sawCancelRequest = false;

        // Counts each end but keeps the name of the first, so that a second end shows up in the
        // count without hiding what came before it.
        void ended(const char* name)
        {
            if (++ends == 1)
                end = name;
        }
    };

    std::mt19937 random(seed);
    auto chance = [&](int percent) { return int(random() % 100) < percent; };
    // Has its full size from the start, because the jobs and callbacks keep references to its
    // elements and growing it would leave them dangling.
    std::vector<Plan> plans(taskCount);
    for (Plan& plan : plans) {
        const int ending = int(random() % 3);
        plan.ending = ending == 0 ? Ending::Return : ending == 1 ? Ending::ThrowCancelled : Ending::ThrowStandard;
        // Of the ten equally likely numbers, 0 to 6 mean no cancellation, 7 and 8 one before the
        // start, and 9 one during the run.
        const int cancel = int(random() % 10);
        plan.cancel = cancel < 7 ? Cancel::Never : cancel < 9 ? Cancel::BeforeStart : Cancel::WhileRunning;
        plan.progressCount = int(random() % 4);
        plan.setFinished = chance(80);
        plan.setCancelled = chance(80);
        plan.setError = chance(80);
        plan.setProgress = chance(90);
        // Such a job waits for a request that comes from its progress callback. Without a callback
        // and at least one value nobody would send it, and the job would sit out its ten seconds.
        if (plan.cancel == Cancel::WhileRunning) {
            // The owning thread cancels on the last progress value, which the job waits for.
            plan.setProgress = true;
            plan.progressCount = std::max(plan.progressCount, 1);
        }
    }

    // Declared after plans and therefore destroyed before it, so a job or callback that still
    // refers to a plan cannot outlive it.
    AsyncService service;
    auto witness = std::make_shared<int>(0);
    for (Plan& plan : plans) {
        TaskRunner runner = service.post([&plan, witness](Reporter* reporter) {
            for (int i = 0; i < plan.progressCount; ++i)
                reporter->reportProgress(i);
            if (plan.cancel == Cancel::WhileRunning) {
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                while (!reporter->isCancelled() && std::chrono::steady_clock::now() < deadline)
                    std::this_thread::yield();
            }
            // A plain bool is enough although another thread reads it: that happens after the
            // task's end has been delivered.
            plan.sawCancelRequest = reporter->isCancelled();
            if (plan.ending == Ending::ThrowCancelled)
                throw AsyncService::Cancelled();
            if (plan.ending == Ending::ThrowStandard)
                throw std::runtime_error("job failed");
        });
        plan.task = runner.task;
        if (plan.cancel == Cancel::BeforeStart)
            service.cancel(plan.task);
        if (plan.setFinished)
            runner.onFinished([&plan] { plan.ended("finished"); });
        if (plan.setCancelled)
            runner.onCancelled([&plan] { plan.ended("cancelled"); });
        if (plan.setError)
            runner.onError([&plan](std::exception_ptr) { plan.ended("error"); });
        if (plan.setProgress)
            runner.onProgress([&plan, &service](int value) {
                // Values must arrive as 0, 1, 2 and so on. The counter moves on even after a
                // mismatch, so it also gives the number of deliveries.
                if (value != plan.nextProgress++)
                    plan.progressOutOfOrder = true;
                if (plan.ends > 0)
                    plan.progressAfterEnd = true;
                // The last value is progressCount - 1: with three values the request is made on
                // value 2, when nothing more is due from this job.
                if (plan.cancel == Cancel::WhileRunning && value == plan.progressCount - 1)
                    service.cancel(plan.task);
            });
    }
    // Ends arrive in start order: when this one is delivered, all the others were. The
    // loop (rather than polling) answers each progress value at once.
    QEventLoop loop;
    service.post([](Reporter*) {}).onFinished([&] { loop.quit(); });
    // A way out if the last end never comes; the check after the loop then fails because the
    // service still holds tasks.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    ASSERT_TRUE(service.empty());

    int failures = 0;
    for (int i = 0; i < taskCount && failures < 10; ++i) {
        const Plan& plan = plans[i];
        // The same fallback as in the Outcome rows: the ending's own callback if it is set, else
        // the finished callback, else none.
        std::string expected;
        if (plan.ending == Ending::ThrowStandard && plan.setError)
            expected = "error";
        else if (plan.ending == Ending::ThrowCancelled && plan.setCancelled)
            expected = "cancelled";
        else if (plan.setFinished)
            expected = "finished";
        // With three values planned and a progress callback, nextProgress must be 3, and without
        // the callback 0. The name is compared by content, as expected is a std::string.
        const bool ok = plan.ends == (expected.empty() ? 0 : 1) && plan.end == expected && !plan.progressOutOfOrder
            && !plan.progressAfterEnd && plan.nextProgress == (plan.setProgress ? plan.progressCount : 0)
            && plan.sawCancelRequest == (plan.cancel != Cancel::Never);
        if (!ok) {
            // Reporting stops after ten tasks, so that a general breakage does not print up to
            // 100,000 messages.
            ++failures;
            ADD_FAILURE() << "task " << i << ": ends " << plan.ends << " (" << plan.end << "), expected "
                          << (expected.empty() ? "none" : expected) << "; progress " << plan.nextProgress << "/"
                          << plan.progressCount << (plan.progressOutOfOrder ? " out of order" : "")
                          << (plan.progressAfterEnd ? " after the end" : "") << "; saw cancel request "
                          << plan.sawCancelRequest;
        }
    }
    EXPECT_EQ(witness.use_count(), 1) << "every task was deleted";
}

namespace {

// A task whose job counts its runs, reports the count and ends as `ending` (Return,
// ThrowCancelled or ThrowStandard), and whose three end callbacks each call `onEnd`; its
// functions hold `witness`, so that the task's deletion shows in its use count.
Task* taskEndingAs(
    Ending ending, std::atomic<int>& runs, const std::function<void()>& onEnd, const std::shared_ptr<int>& witness)
{
    // Belongs to the caller until it is posted; from then on the service deletes it.
    auto* task = new Task;
    task->work = [ending, &runs, witness](Reporter* reporter) {
        // Reports the number of the run, so the count goes up once per start of the job, whichever
        // way it ends.
        reporter->reportProgress(++runs);
        if (ending == Ending::ThrowStandard)
            throw std::runtime_error("failed");
        if (ending == Ending::ThrowCancelled)
            throw AsyncService::Cancelled();
    };
    // All three callbacks lead to the same function, so the test body need not know which of them
    // applies to the ending.
    task->onError = [onEnd, witness](std::exception_ptr) { onEnd(); };
    task->onCancelled = [onEnd, witness] { onEnd(); };
    task->onFinished = [onEnd, witness] { onEnd(); };
    return task;
}

// What a callback of its own does to a task: post it again (a retry), post it again with
// a new end callback, post it again and wait for its next end in a nested event loop, or
// destroy the service.
enum class Reentry { Repost, RepostWithNewCallback, RepostAndWaitInside, DestroyService };

// The ending selects which of the three end callbacks does the reentry, since each has to cope
// with its task or service changing underneath it.
struct ReentryCase
{
    const char* name;
    Ending ending; // how the job ends: Return, ThrowCancelled or ThrowStandard
    Reentry reentry;
};

const ReentryCase s_reentryCases[] = {
    {"RetryFromError", Ending::ThrowStandard, Reentry::Repost},
    {"RetryFromCancelled", Ending::ThrowCancelled, Reentry::Repost},
    {"RunAgainFromFinished", Ending::Return, Reentry::Repost},
    {"RetryWithANewErrorCallback", Ending::ThrowStandard, Reentry::RepostWithNewCallback},
    {"RunAgainWithANewFinishedCallback", Ending::Return, Reentry::RepostWithNewCallback},
    {"RetryAndWaitForItInsideTheCallback", Ending::ThrowStandard, Reentry::RepostAndWaitInside},
    {"DestroyTheServiceFromError", Ending::ThrowStandard, Reentry::DestroyService},
    {"DestroyTheServiceFromCancelled", Ending::ThrowCancelled, Reentry::DestroyService},
    {"DestroyTheServiceFromFinished", Ending::Return, Reentry::DestroyService},
};

class ReentrantCallback : public ::testing::TestWithParam<ReentryCase>
{
};

} // namespace

// The callback changes the very task it belongs to. Whatever it does, the task must run as often
// as it was posted, its functions must last until the callback has returned, and it must be
// deleted in the end.
TEST_P(ReentrantCallback, TaskEndsAgainOrGoesWithTheService)
{
    const ReentryCase& row = GetParam();
    auto service = std::make_unique<AsyncService>();
    auto witness = std::make_shared<int>(0); // held by the task's functions
    constexpr int endsWanted = 3;
    std::atomic<int> runs{0};
    int ends = 0;
    int newCallbackEnds = 0;
    bool laterTaskEnded = false;

    // Declared ahead of onEnd, which captures it by reference: the callback needs the task, and
    // the task is built from the callback.
    Task* task = nullptr;
    const std::function<void()> onEnd = [&] {
        ++ends;
        if (row.reentry == Reentry::DestroyService) {
            // Its job may start before the service goes (the worker is idle); its end is
            // never delivered.
            service->post([](Reporter*) {}).onFinished([&] { laterTaskEnded = true; });
            // Destroys the service in the middle of one of its own callbacks. Nothing may be
            // delivered after this, and the service must not be used again, hence the return.
            service.reset();
            return;
        }
        // The third end posts nothing, which lets the service become empty and the test finish.
        if (ends == endsWanted)
            return;
        // Accepted because the task was taken out of the service before this callback ran. The new
        // run starts when the runner goes, normally as this function returns.
        TaskRunner again = service->post(task);
        ASSERT_EQ(again.task, task) << "posted again";
        if (row.reentry == Reentry::RepostWithNewCallback) {
            const auto newEnd = [&] { ++newCallbackEnds; };
            // Only the callback that applies to the ending is replaced. The next end then goes to
            // newEnd and not to onEnd, so the task is not posted again.
            if (row.ending == Ending::ThrowStandard)
                again.onError([newEnd](std::exception_ptr) { newEnd(); });
            else
                again.onFinished(newEnd);
        }
        if (row.reentry == Reentry::RepostAndWaitInside) {
            const int before = ends;
            {
                // Starts the new run now. Left in again, the task would start only on return from
                // here, and the wait below would run into its timeout.
                TaskRunner start = std::move(again);
            }
            // The nested loop delivers the next end inside this one, whose callback waits in turn,
            // so the callbacks are three deep when the third end comes.
            ASSERT_TRUE(QTest::qWaitFor([&] { return ends > before; }, 10000));
        }
    };
    task = taskEndingAs(row.ending, runs, onEnd, witness);
    service->post(task);

    if (row.reentry == Reentry::DestroyService) {
        // There is no service left to drain, so its disappearance is the sign that the callback
        // ran.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !service; }, 10000));
        QTest::qWait(20);
        EXPECT_EQ(ends, 1);
        EXPECT_FALSE(laterTaskEnded);
    } else {
        ASSERT_TRUE(drain(*service));
        // With a new callback, onEnd runs once and newEnd once, which makes two runs. In the other
        // rows each of the three runs ends in onEnd.
        const int expectedEnds = row.reentry == Reentry::RepostWithNewCallback ? 1 : endsWanted;
        EXPECT_EQ(ends, expectedEnds);
        EXPECT_EQ(runs.load(), row.reentry == Reentry::RepostWithNewCallback ? 2 : endsWanted);
        EXPECT_EQ(newCallbackEnds, row.reentry == Reentry::RepostWithNewCallback ? 1 : 0);
    }
    EXPECT_EQ(witness.use_count(), 1) << "the task was deleted";
}

INSTANTIATE_TEST_SUITE_P(AsyncService, ReentrantCallback, ::testing::ValuesIn(s_reentryCases),
    [](const ::testing::TestParamInfo<ReentryCase>& info) { return std::string(info.param.name); });

namespace {

// What an end callback does with its task and two services of the same thread: post it
// to the service that did not run it (a retry elsewhere), then maybe destroy that one or
// the one whose callback runs.
enum class Handover { PostToTheOther, PostAndDestroyTheOther, PostAndDestroyThisOne };

struct HandoverCase
{
    const char* name;
    Ending ending; // how the job ends: Return, ThrowCancelled or ThrowStandard
    Handover handover;
};

const HandoverCase s_handoverCases[] = {
    {"RetryFromErrorElsewhere", Ending::ThrowStandard, Handover::PostToTheOther},
    {"RetryFromCancelledElsewhere", Ending::ThrowCancelled, Handover::PostToTheOther},
    {"RunAgainFromFinishedElsewhere", Ending::Return, Handover::PostToTheOther},
    {"RetryFromErrorAndDestroyTheOther", Ending::ThrowStandard, Handover::PostAndDestroyTheOther},
    {"RetryFromCancelledAndDestroyTheOther", Ending::ThrowCancelled, Handover::PostAndDestroyTheOther},
    {"RunAgainFromFinishedAndDestroyTheOther", Ending::Return, Handover::PostAndDestroyTheOther},
    {"RetryFromErrorAndDestroyThisOne", Ending::ThrowStandard, Handover::PostAndDestroyThisOne},
    {"RetryFromCancelledAndDestroyThisOne", Ending::ThrowCancelled, Handover::PostAndDestroyThisOne},
    {"RunAgainFromFinishedAndDestroyThisOne", Ending::Return, Handover::PostAndDestroyThisOne},
};

class CallbackHandsTheTaskOver : public ::testing::TestWithParam<HandoverCase>
{
};

} // namespace

// The service whose callback runs must not delete a task that another service holds by
// then, and a service destroyed meanwhile must not delete one that a callback still runs.
TEST_P(CallbackHandsTheTaskOver, TheTaskEndsWhereItWasPostedAndIsDeletedOnce)
{
    const HandoverCase& row = GetParam();
    std::unique_ptr<AsyncService> services[2] = {std::make_unique<AsyncService>(), std::make_unique<AsyncService>()};
    auto witness = std::make_shared<int>(0); // held by the task's functions
    constexpr int endsWanted = 3;
    std::atomic<int> runs{0};
    std::vector<int> endedOn; // which service delivered each end

    Task* task = nullptr;
    const std::function<void()> onEnd = [&] {
        // During its end callback a task still names the service that is delivering it, which
        // tells the two apart.
        const int here = task->service == services[0].get() ? 0 : 1;
        ASSERT_EQ(task->service, services[here].get());
        endedOn.push_back(here);
        // A reference to the slot and not to the service, so that the reset below also empties the
        // array entry that the wait loop checks.
        std::unique_ptr<AsyncService>& other = services[1 - here];
        // Ends the exchange after three ends, or earlier if there is nobody left to hand the task
        // to.
        if (int(endedOn.size()) == endsWanted || !other)
            return;
        // The runner is a temporary and goes with this statement, so the task is already queued on
        // the other service while its callback still runs here.
        EXPECT_FALSE(other->post(task).task == nullptr) << "posted to the other service";
        // The other service now holds the task but must not delete it, because the callback
        // running here belongs to it. This service has to do so afterwards.
        if (row.handover == Handover::PostAndDestroyTheOther)
            other.reset();
        // The reverse case: this service goes from under its own callback, while the task lives on
        // in the other one and must be left to it.
        if (row.handover == Handover::PostAndDestroyThisOne)
            services[here].reset();
    };
    task = taskEndingAs(row.ending, runs, onEnd, witness);
    services[0]->post(task);

    // The task has ended for good once no service holds it any more.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Destroyed services are skipped. The check runs between events, so it cannot catch
            // the task halfway through a handover, when it has left one service and not yet
            // reached the next.
            for (const auto& service : services) {
                if (service && !service->empty())
                    return false;
            }
            return !endedOn.empty();
        },
        10000));
    QTest::qWait(20);
    switch (row.handover) {
    case Handover::PostToTheOther:
        EXPECT_EQ(endedOn, (std::vector<int>{0, 1, 0}));
        EXPECT_EQ(runs.load(), endsWanted);
        break;
    case Handover::PostAndDestroyTheOther:
        // Its job may have run before the service went, its end was never delivered.
        EXPECT_EQ(endedOn, (std::vector<int>{0}));
        // One run on the first service, and perhaps a second one on the other before it was
        // destroyed.
        EXPECT_LE(runs.load(), 2);
        break;
    case Handover::PostAndDestroyThisOne:
        // It ran again on the other service, which had no other service to hand it to.
        EXPECT_EQ(endedOn, (std::vector<int>{0, 1}));
        // The first service delivers and goes; the second runs the task, finds no partner and lets
        // it end there.
        EXPECT_EQ(runs.load(), 2);
        break;
    }
    EXPECT_EQ(witness.use_count(), 1) << "the task was deleted";
}

INSTANTIATE_TEST_SUITE_P(AsyncService, CallbackHandsTheTaskOver, ::testing::ValuesIn(s_handoverCases),
    [](const ::testing::TestParamInfo<HandoverCase>& info) { return std::string(info.param.name); });

// A task belongs to one service at a time. Posting it elsewhere while it is held must be refused
// and must leave its owner unchanged, or two services would delete it.
TEST(AsyncService, ATaskThatAnotherServiceHoldsIsNotPostedAgain)
{
    AsyncService first;
    AsyncService second;
    QSemaphore release;
    // Keeping the runner leaves the task registered but not started while the second service is
    // asked to take it.
    TaskRunner held = first.post([&](Reporter*) { release.acquire(); });
    Task* const task = held.task;
    EXPECT_EQ(second.post(task).task, nullptr);
    EXPECT_FALSE(second.contains(task));
    EXPECT_EQ(task->service, &first);
    {
        // Moves the task into a runner that goes at once, which starts it on the first service,
        // where it was posted.
        const TaskRunner start = std::move(held);
    }
    release.release();
    ASSERT_TRUE(drain(first));
    EXPECT_TRUE(second.empty());
}

TEST(AsyncService, DestroyingTheServiceFromAProgressCallback)
{
    auto service = std::make_unique<AsyncService>();
    auto witness = std::make_shared<int>(0);
    int progress = 0;
    int ends = 0;
    service
        ->post([witness](Reporter* reporter) {
            // The job does not wait for its values to be delivered, so it can finish while the
            // destructor, called from the first callback, waits for it.
            for (int i = 0; i < 100; ++i)
                reporter->reportProgress(i);
        })
        .onProgress([&, witness](int) {
            ++progress;
            // Up to 99 values and the end may still be queued at this point. None of them may
            // reach a callback, and the function running now must last until it returns.
            service.reset();
        })
        .onFinished([&, witness] { ++ends; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !service; }, 10000));
    // Gives leftover deliveries a chance to arrive, so that the counts below would show them.
    QTest::qWait(20);
    EXPECT_EQ(progress, 1) << "nothing is delivered after the service went";
    EXPECT_EQ(ends, 0);
    EXPECT_EQ(witness.use_count(), 1) << "the task was deleted";
}
