// Jobs on a worker thread with their end and progress delivered on the owner's thread:
// AsyncService beside the Qt ways a user would otherwise pick.
// - 100,000 empty jobs, each started, run on the worker and ended by a callback on the
//   owner, beside the lightest idiom: QThreadPool::start of a lambda (one worker thread)
//   that queues its end back with QMetaObject::invokeMethod; the same from 1 to 100,000
//   jobs queued at once, per job; and beside QtConcurrent::run with a QFutureWatcher per
//   job, the heavier idiom, for the record. Every job must end exactly once.
// - One job reporting 1,000,000 progress values, each delivered to the owner's callback,
//   beside a worker thread making 1,000,000 queued QMetaObject::invokeMethod calls to an
//   object of the owner. Every value must arrive, in order.
// - The same 1,000,000 values with coalesced progress (one per 40 ms), beside a
//   QFutureWatcher following a QFutureInterface that a worker thread sets 1,000,000 progress
//   values on (Qt throttles them to 25 a second): the time is the owning thread's CPU
//   time, the counters say how many callbacks and events reached the owning thread, and
//   the last value must arrive on both sides.
// - Memory: 100,000 jobs queued behind one that holds the worker, per job.
#include "support/Comparison.h"
#include "support/Results.h"

#include <Util/AsyncService.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFutureInterface>
#include <QFutureWatcher>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent>

#include <algorithm>
#include <ctime>
#include <memory>
#include <thread>
#include <vector>

using Zelvan::Util::AsyncService;

namespace {

constexpr int valuesPerRun = 1000000;

const char* const s_threadPool = "QThreadPool::start + invokeMethod";
const char* const s_qtConcurrent = "QtConcurrent::run + QFutureWatcher";

// The ends of a run of jobs on the owner's thread: how often each job ended, and the loop
// that waits for all of them. It is also the object of the owner that the thread-pool jobs
// queue their ends to, the way an application's would be.
class Ends : public QObject
{
public:
    explicit Ends(int jobs) : m_counts(std::size_t(jobs), 0) {}

    int jobs() const { return int(m_counts.size()); }

    // Runs the owner's loop until every job of this pass has ended once more.
    void waitForAll()
    {
        if (m_counts.empty())
            return;
        m_endsOfPass = 0;
        m_loop.exec();
        ++m_passes;
    }

    void ended(int job)
    {
        ++m_counts[std::size_t(job)];
        if (++m_endsOfPass == jobs())
            m_loop.quit();
    }

    std::string verdict() const
    {
        const auto wrong = std::count_if(m_counts.begin(), m_counts.end(), [this](int c) { return c != m_passes; });
        if (wrong > 0)
            return ZQtUtilBench::grouped(wrong) + " jobs did not end once per pass";
        return ZQtUtilBench::grouped(jobs()) + " jobs, each ended once";
    }

private:
    std::vector<int> m_counts;
    int m_endsOfPass = 0;
    int m_passes = 0;
    QEventLoop m_loop;
};

void postAsyncService(AsyncService& service, Ends& ends)
{
    for (int job = 0; job < ends.jobs(); ++job)
        service.post([](AsyncService::Reporter*) {}).onFinished([&ends, job] { ends.ended(job); });
}

struct OneThreadPool : QThreadPool
{
    OneThreadPool() { setMaxThreadCount(1); }
};

void postThreadPool(OneThreadPool& pool, Ends& ends)
{
    for (int job = 0; job < ends.jobs(); ++job) {
        pool.start([&ends, job] {
            QMetaObject::invokeMethod(
                &ends, [&ends, job] { ends.ended(job); }, Qt::QueuedConnection);
        });
    }
}

// QtConcurrent::run on the pool, each job watched by a QFutureWatcher whose finished signal
// ends it; the watchers of the pass before are deleted first.
void postQtConcurrent(OneThreadPool& pool, Ends& ends)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (int job = 0; job < ends.jobs(); ++job) {
        auto* watcher = new QFutureWatcher<void>;
        QObject::connect(watcher, &QFutureWatcher<void>::finished, [&ends, watcher, job] {
            watcher->deleteLater();
            ends.ended(job);
        });
        watcher->setFuture(QtConcurrent::run(static_cast<QThreadPool*>(&pool), [] {}));
    }
}

// range(0) jobs queued at once, then the owner's loop until they all ended.
template <class Contender, void (*post)(Contender&, Ends&)>
void EmptyJobs(benchmark::State& state)
{
    Contender contender;
    Ends ends(int(state.range(0)));
    for (auto _ : state) {
        post(contender, ends);
        ends.waitForAll();
    }
    ZQtUtilBench::result(ends.verdict());
    state.SetItemsProcessed(state.iterations() * ends.jobs());
}

void BM_AsyncService_EmptyJobs(benchmark::State& state)
{
    EmptyJobs<AsyncService, postAsyncService>(state);
}

void BM_ThreadPool_EmptyJobs(benchmark::State& state)
{
    EmptyJobs<OneThreadPool, postThreadPool>(state);
}

void BM_QtConcurrent_EmptyJobs(benchmark::State& state)
{
    EmptyJobs<OneThreadPool, postQtConcurrent>(state);
}

// The values of one pass, as the owner receives them.
struct Values
{
    int delivered = 0;
    bool inOrder = true;

    void receive(int value)
    {
        inOrder = inOrder && value == delivered;
        ++delivered;
    }

    std::string verdict() const
    {
        const bool right = inOrder && delivered == valuesPerRun;
        return ZQtUtilBench::grouped(delivered) + (right ? " values, in order" : " values, not all in order");
    }
};

void BM_AsyncService_Progress(benchmark::State& state)
{
    AsyncService service;
    Values values;
    for (auto _ : state) {
        values = Values();
        QEventLoop loop;
        service
            .post([](AsyncService::Reporter* reporter) {
                for (int i = 0; i < valuesPerRun; ++i)
                    reporter->reportProgress(i);
            })
            .onProgress([&values](int value) { values.receive(value); })
            .onFinished([&loop] { loop.quit(); });
        loop.exec();
    }
    ZQtUtilBench::result(values.verdict());
    state.SetItemsProcessed(state.iterations() * valuesPerRun);
}

void BM_InvokeMethod_Progress(benchmark::State& state)
{
    QObject owner;
    Values values;
    for (auto _ : state) {
        values = Values();
        QEventLoop loop;
        std::unique_ptr<QThread> worker(QThread::create([&] {
            for (int i = 0; i < valuesPerRun; ++i) {
                QMetaObject::invokeMethod(
                    &owner,
                    [&values, &loop, i] {
                        values.receive(i);
                        if (values.delivered == valuesPerRun)
                            loop.quit();
                    },
                    Qt::QueuedConnection);
            }
        }));
        worker->start();
        loop.exec();
        worker->wait();
    }
    ZQtUtilBench::result(values.verdict());
    state.SetItemsProcessed(state.iterations() * valuesPerRun);
}

// CPU time of the calling thread, in seconds.
double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Counts the events delivered to the owning thread's objects while it lives.
class OwnerEvents : public QObject
{
public:
    OwnerEvents() { QCoreApplication::instance()->installEventFilter(this); }
    ~OwnerEvents() override { QCoreApplication::instance()->removeEventFilter(this); }

    bool eventFilter(QObject*, QEvent*) override
    {
        ++count;
        return false;
    }

    long long count = 0;
};

// What the owning thread did for one run of a progress benchmark.
struct OwnerCost
{
    long long callbacks = 0;
    long long events = 0;
    int lastValue = -1;
};

// Times `run` by the owning thread's CPU time, and says how much reached that thread.
template <class Run>
void measureOwner(benchmark::State& state, Run run)
{
    long long callbacks = 0;
    long long events = 0;
    bool lastArrived = true;
    for (auto _ : state) {
        OwnerCost cost;
        const double start = threadCpuSeconds();
        {
            const OwnerEvents counted;
            run(cost);
            cost.events = counted.count;
        }
        state.SetIterationTime(threadCpuSeconds() - start);
        lastArrived = lastArrived && cost.lastValue == valuesPerRun;
        callbacks += cost.callbacks;
        events += cost.events;
    }
    ZQtUtilBench::result(lastArrived ? "the last value, " + ZQtUtilBench::grouped(valuesPerRun) + ", arrived"
                                     : std::string("the last value did not arrive"));
    state.counters["callbacks"] = benchmark::Counter(double(callbacks), benchmark::Counter::kAvgIterations);
    state.counters["events"] = benchmark::Counter(double(events), benchmark::Counter::kAvgIterations);
}

void BM_AsyncService_CoalescedProgress(benchmark::State& state)
{
    AsyncService service;
    measureOwner(state, [&](OwnerCost& cost) {
        QEventLoop loop;
        service
            .post([](AsyncService::Reporter* reporter) {
                for (int i = 1; i <= valuesPerRun; ++i)
                    reporter->reportProgress(i);
            })
            .coalesceProgress()
            .onProgress([&](int value) {
                ++cost.callbacks;
                cost.lastValue = value;
            })
            .onFinished([&] { loop.quit(); });
        loop.exec();
    });
}

void BM_QFutureWatcher_ThrottledProgress(benchmark::State& state)
{
    measureOwner(state, [&](OwnerCost& cost) {
        QFutureInterface<void> progress;
        progress.setProgressRange(0, valuesPerRun);
        progress.reportStarted();
        QFutureWatcher<void> watcher;
        QEventLoop loop;
        QObject::connect(&watcher, &QFutureWatcherBase::progressValueChanged, [&](int value) {
            ++cost.callbacks;
            cost.lastValue = value;
        });
        QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
        watcher.setFuture(progress.future());
        std::thread worker([&progress] {
            for (int i = 1; i <= valuesPerRun; ++i)
                progress.setProgressValue(i);
            progress.reportFinished();
        });
        loop.exec();
        worker.join();
    });
}

// Memory: `jobs` jobs queued behind a first one that holds the worker until they all are.
void AsyncServiceQueued(int jobs)
{
    AsyncService service;
    QSemaphore queued;
    service.post([&queued](AsyncService::Reporter*) { queued.acquire(); });
    Ends ends(jobs);
    postAsyncService(service, ends);
    ZQtUtilBench::measurePeak();
    queued.release();
    ends.waitForAll();
    ZQtUtilBench::result(ends.verdict());
}

void ThreadPoolQueued(int jobs)
{
    OneThreadPool pool;
    QSemaphore queued;
    pool.start([&queued] { queued.acquire(); });
    Ends ends(jobs);
    postThreadPool(pool, ends);
    ZQtUtilBench::measurePeak();
    queued.release();
    ends.waitForAll();
    ZQtUtilBench::result(ends.verdict());
}

} // namespace

ZQTUTIL_BENCH_COMPARE("AsyncService, 100k empty jobs", ZQTUTIL_BENCH_RUN(BM_AsyncService_EmptyJobs, 100000),
    s_threadPool, ZQTUTIL_BENCH_RUN(BM_ThreadPool_EmptyJobs, 100000), 1.0);
ZQTUTIL_BENCH_COMPARE("AsyncService, 100k empty jobs", ZQTUTIL_BENCH_RUN(BM_AsyncService_EmptyJobs, 100000),
    s_qtConcurrent, ZQTUTIL_BENCH_RUN(BM_QtConcurrent_EmptyJobs, 100000));
ZQTUTIL_BENCH_COMPARE("AsyncService, 1M progress values", ZQTUTIL_BENCH_RUN(BM_AsyncService_Progress),
    "QMetaObject::invokeMethod, queued functor", ZQTUTIL_BENCH_RUN(BM_InvokeMethod_Progress), 1.2);
// A fixed count of runs: the owning thread's CPU time is a small part of each run, and
// Google Benchmark would otherwise repeat them until that part alone adds up to its minimum.
ZQTUTIL_BENCH_COMPARE("AsyncService, 1M progress values coalesced, owner-thread CPU",
    ZQTUTIL_BENCH_RUN(BM_AsyncService_CoalescedProgress).withManualTime().withIterations(10),
    "QFutureWatcher progress, throttled",
    ZQTUTIL_BENCH_RUN(BM_QFutureWatcher_ThrottledProgress).withManualTime().withIterations(10), 1.0);
ZQTUTIL_BENCH_SCALING("AsyncService, jobs queued at once", "task", ZQTUTIL_BENCH_RUN(BM_AsyncService_EmptyJobs),
    s_threadPool, ZQTUTIL_BENCH_RUN(BM_ThreadPool_EmptyJobs), {1, 10, 100, 1000, 10000, 100000});
ZQTUTIL_BENCH_MEMORY(
    "AsyncService, 100k queued jobs", 100000, AsyncServiceQueued, s_threadPool, ThreadPoolQueued, nullptr, 1.0);
