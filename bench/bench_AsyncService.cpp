// Jobs on a worker thread with their end and progress delivered on the owning thread:
// AsyncService beside the Qt way a user would otherwise pick.
// - 100,000 empty jobs, each started, run on the worker and ended by a callback on the
//   owner, beside QtConcurrent::run on a one-thread QThreadPool with a QFutureWatcher per
//   job (its finished signal is the callback); and the same from 1 to 100,000 jobs queued
//   at once, per job.
// - One job reporting 1,000,000 progress values, each delivered to the owner's callback,
//   beside a worker thread making 1,000,000 queued QMetaObject::invokeMethod calls to an
//   object of the owner.
// - The same 1,000,000 values with coalesced progress (one per 40 ms), beside a
//   QFutureWatcher following a QFutureInterface that a worker thread sets 1,000,000 progress
//   values on (Qt throttles them to 25 a second): the time is the owning thread's CPU
//   time, and the counters say how many callbacks and events reached the owning thread.
#include "support/Comparison.h"

#include <Util/AsyncService.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFutureInterface>
#include <QFutureWatcher>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent>

#include <ctime>
#include <memory>
#include <thread>

using Zelvan::Util::AsyncService;

namespace {

constexpr int valuesPerRun = 1000000;

const char* const s_qtConcurrent = "QtConcurrent::run + QFutureWatcher";

// range(0) jobs queued at once.
void BM_AsyncService_EmptyJobs(benchmark::State& state)
{
    const int jobsPerRun = int(state.range(0));
    AsyncService service;
    for (auto _ : state) {
        int finished = 0;
        QEventLoop loop;
        for (int i = 0; i < jobsPerRun; ++i) {
            service.post([](AsyncService::Reporter*) {}).onFinished([&] {
                if (++finished == jobsPerRun)
                    loop.quit();
            });
        }
        loop.exec();
    }
    state.SetItemsProcessed(state.iterations() * jobsPerRun);
}

void BM_QtConcurrent_EmptyJobs(benchmark::State& state)
{
    const int jobsPerRun = int(state.range(0));
    QThreadPool pool;
    pool.setMaxThreadCount(1);
    for (auto _ : state) {
        int finished = 0;
        QEventLoop loop;
        for (int i = 0; i < jobsPerRun; ++i) {
            auto* watcher = new QFutureWatcher<void>;
            QObject::connect(watcher, &QFutureWatcher<void>::finished, [&, watcher] {
                watcher->deleteLater();
                if (++finished == jobsPerRun)
                    loop.quit();
            });
            watcher->setFuture(QtConcurrent::run(&pool, [] {}));
        }
        loop.exec();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.SetItemsProcessed(state.iterations() * jobsPerRun);
}

void BM_AsyncService_Progress(benchmark::State& state)
{
    AsyncService service;
    for (auto _ : state) {
        int delivered = 0;
        QEventLoop loop;
        service
            .post([](AsyncService::Reporter* reporter) {
                for (int i = 0; i < valuesPerRun; ++i)
                    reporter->reportProgress(i);
            })
            .onProgress([&](int) { ++delivered; })
            .onFinished([&] { loop.quit(); });
        loop.exec();
        if (delivered != valuesPerRun)
            state.SkipWithError("values lost");
    }
    state.SetItemsProcessed(state.iterations() * valuesPerRun);
}

void BM_InvokeMethod_Progress(benchmark::State& state)
{
    QObject owner;
    for (auto _ : state) {
        int delivered = 0;
        QEventLoop loop;
        std::unique_ptr<QThread> worker(QThread::create([&] {
            for (int i = 0; i < valuesPerRun; ++i) {
                QMetaObject::invokeMethod(
                    &owner,
                    [&delivered, &loop] {
                        if (++delivered == valuesPerRun)
                            loop.quit();
                    },
                    Qt::QueuedConnection);
            }
        }));
        worker->start();
        loop.exec();
        worker->wait();
    }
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
    for (auto _ : state) {
        OwnerCost cost;
        const double start = threadCpuSeconds();
        {
            const OwnerEvents counted;
            run(cost);
            cost.events = counted.count;
        }
        state.SetIterationTime(threadCpuSeconds() - start);
        if (cost.lastValue != valuesPerRun)
            state.SkipWithError("the last value did not arrive");
        callbacks += cost.callbacks;
        events += cost.events;
    }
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

} // namespace

BENCHMARK(BM_AsyncService_EmptyJobs)
    ->RangeMultiplier(10)
    ->Range(1, 100000)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(BM_QtConcurrent_EmptyJobs)
    ->RangeMultiplier(10)
    ->Range(1, 100000)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(BM_AsyncService_Progress)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_InvokeMethod_Progress)->Unit(benchmark::kMillisecond)->UseRealTime();
// A fixed count of runs: the owning thread's CPU time is a small part of each run, and
// Google Benchmark would otherwise repeat them until that part alone adds up to its minimum.
BENCHMARK(BM_AsyncService_CoalescedProgress)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_QFutureWatcher_ThrottledProgress)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

ZQTUTIL_BENCH_COMPARE("AsyncService, 100k empty jobs", "BM_AsyncService_EmptyJobs/100000", s_qtConcurrent,
    "BM_QtConcurrent_EmptyJobs/100000", 0.5);
ZQTUTIL_BENCH_COMPARE("AsyncService, 1M progress values", "BM_AsyncService_Progress",
    "QMetaObject::invokeMethod, queued functor", "BM_InvokeMethod_Progress", 1.2);
ZQTUTIL_BENCH_COMPARE("AsyncService, 1M progress values coalesced, owner-thread CPU",
    "BM_AsyncService_CoalescedProgress", "QFutureWatcher progress, throttled", "BM_QFutureWatcher_ThrottledProgress",
    1.0);
ZQTUTIL_BENCH_SCALING("AsyncService, jobs queued at once", "task", "BM_AsyncService_EmptyJobs", s_qtConcurrent,
    "BM_QtConcurrent_EmptyJobs", {1, 10, 100, 1000, 10000, 100000});
