// Forwarding functions between threads: FunctorExecutionForwarder::Forward beside Qt's
// own queued functor call, QMetaObject::invokeMethod(object, functor, Qt::QueuedConnection),
// doing the same work: 100,000 functions posted from one thread, run in the other.
#include "support/Comparison.h"

#include <Util/FunctorExecutionForwarder.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QSemaphore>
#include <QThread>

#include <atomic>
#include <memory>

using Zelvan::Util::FunctorExecutionForwarder;

namespace {

constexpr int functionsPerRun = 100000;

const char* const s_invokeMethod = "QMetaObject::invokeMethod, queued functor";

// How each contender posts one function to `target`'s thread.
struct ViaForwarder
{
    FunctorExecutionForwarder forwarder;
    QObject* target() { return &forwarder; }
    template <class F>
    void post(F&& f)
    {
        forwarder.Forward(std::forward<F>(f));
    }
};

struct ViaInvokeMethod
{
    QObject object;
    QObject* target() { return &object; }
    template <class F>
    void post(F&& f)
    {
        QMetaObject::invokeMethod(&object, std::forward<F>(f), Qt::QueuedConnection);
    }
};

// A worker thread posts; the main thread's event loop runs the functions.
template <class Contender>
void workerToMain(benchmark::State& state)
{
    Contender contender;
    for (auto _ : state) {
        int ran = 0;
        QEventLoop loop;
        std::unique_ptr<QThread> poster(QThread::create([&] {
            for (int i = 0; i < functionsPerRun; ++i) {
                contender.post([&ran, &loop] {
                    if (++ran == functionsPerRun)
                        loop.quit();
                });
            }
        }));
        poster->start();
        loop.exec();
        poster->wait();
    }
    state.SetItemsProcessed(state.iterations() * functionsPerRun);
}

// The main thread posts; a worker thread's event loop runs the functions.
template <class Contender>
void mainToWorker(benchmark::State& state)
{
    QThread worker;
    Contender contender;
    contender.target()->moveToThread(&worker);
    worker.start();
    for (auto _ : state) {
        int ran = 0; // touched by the worker only
        QSemaphore done;
        for (int i = 0; i < functionsPerRun; ++i) {
            contender.post([&ran, &done] {
                if (++ran == functionsPerRun)
                    done.release();
            });
        }
        done.acquire();
    }
    state.SetItemsProcessed(state.iterations() * functionsPerRun);
    // The contender's object must leave the worker's thread before the thread ends.
    QSemaphore movedBack;
    QMetaObject::invokeMethod(
        contender.target(),
        [&] {
            contender.target()->moveToThread(QCoreApplication::instance()->thread());
            movedBack.release();
        },
        Qt::QueuedConnection);
    movedBack.acquire();
    worker.quit();
    worker.wait();
}

void BM_Forwarder_WorkerToMain(benchmark::State& state)
{
    workerToMain<ViaForwarder>(state);
}
void BM_InvokeMethod_WorkerToMain(benchmark::State& state)
{
    workerToMain<ViaInvokeMethod>(state);
}
void BM_Forwarder_MainToWorker(benchmark::State& state)
{
    mainToWorker<ViaForwarder>(state);
}
void BM_InvokeMethod_MainToWorker(benchmark::State& state)
{
    mainToWorker<ViaInvokeMethod>(state);
}

} // namespace

BENCHMARK(BM_Forwarder_WorkerToMain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_InvokeMethod_WorkerToMain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Forwarder_MainToWorker)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_InvokeMethod_MainToWorker)->Unit(benchmark::kMillisecond)->UseRealTime();

ZQTUTIL_BENCH_COMPARE("Forward, 100k functions worker -> main", "BM_Forwarder_WorkerToMain", s_invokeMethod,
    "BM_InvokeMethod_WorkerToMain", 1.0);
ZQTUTIL_BENCH_COMPARE("Forward, 100k functions main -> worker", "BM_Forwarder_MainToWorker", s_invokeMethod,
    "BM_InvokeMethod_MainToWorker", 1.0);
