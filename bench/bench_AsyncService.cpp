// Jobs on a worker thread with their end and progress delivered on the owning thread:
// AsyncService beside the Qt way a user would otherwise pick.
// - 100,000 empty jobs, each started, run on the worker and ended by a callback on the
//   owner, beside QtConcurrent::run on a one-thread QThreadPool with a QFutureWatcher per
//   job (its finished signal is the callback); and the same from 1 to 100,000 jobs queued
//   at once, per job.
// - One job reporting 1,000,000 progress values, each delivered to the owner's callback,
//   beside a worker thread making 1,000,000 queued QMetaObject::invokeMethod calls to an
//   object of the owner.
#include "support/Comparison.h"

#include <Util/AsyncService.h>

#include <benchmark/benchmark.h>

#include <QEventLoop>
#include <QFutureWatcher>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent>

#include <memory>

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

ZQTUTIL_BENCH_COMPARE("AsyncService, 100k empty jobs", "BM_AsyncService_EmptyJobs/100000", s_qtConcurrent,
    "BM_QtConcurrent_EmptyJobs/100000", 0.5);
ZQTUTIL_BENCH_COMPARE("AsyncService, 1M progress values", "BM_AsyncService_Progress",
    "QMetaObject::invokeMethod, queued functor", "BM_InvokeMethod_Progress", 1.2);
ZQTUTIL_BENCH_SCALING("AsyncService, jobs queued at once", "task", "BM_AsyncService_EmptyJobs", s_qtConcurrent,
    "BM_QtConcurrent_EmptyJobs", {1, 10, 100, 1000, 10000, 100000});
