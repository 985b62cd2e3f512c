// Jobs on a worker thread with their end and progress delivered on the owning thread:
// AsyncService beside the Qt way a user would otherwise pick.
// - 100,000 empty jobs, each started, run on the worker and ended by a callback on the
//   owner, beside QtConcurrent::run on a one-thread QThreadPool with a QFutureWatcher per
//   job (its finished signal is the callback).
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

constexpr int jobsPerRun = 100000;
constexpr int valuesPerRun = 1000000;

void BM_AsyncService_EmptyJobs(benchmark::State& state)
{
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

BENCHMARK(BM_AsyncService_EmptyJobs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QtConcurrent_EmptyJobs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AsyncService_Progress)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_InvokeMethod_Progress)->Unit(benchmark::kMillisecond)->UseRealTime();

ZQTUTIL_BENCH_COMPARE("async service, 100k empty jobs", "BM_AsyncService_EmptyJobs/real_time",
    "BM_QtConcurrent_EmptyJobs/real_time", 0.5);
ZQTUTIL_BENCH_COMPARE("async service, 1M progress values", "BM_AsyncService_Progress/real_time",
    "BM_InvokeMethod_Progress/real_time", 1.2);
