// Forwarding functions between threads: FunctorExecutionForwarder::Forward beside Qt's
// own queued functor call, QMetaObject::invokeMethod(object, functor, Qt::QueuedConnection),
// doing the same work: 100,000 functions posted from one thread, run in the other, each of
// which must run once, in the order posted.
#include "support/Comparison.h"
#include "support/Results.h"

#include <Util/FunctorExecutionForwarder.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QSemaphore>
#include <QThread>

#include <memory>
#include <string>

using Zelvan::Util::FunctorExecutionForwarder;

namespace {

constexpr int functionsPerRun = 100000;

const char* const s_invokeMethod = "QMetaObject::invokeMethod, queued functor";

// The functions of one pass, as they run: each checks that it comes right after the one
// posted before it.
struct Ran
{
    int count = 0;
    bool inOrder = true;

    // True for the last function of the pass.
    bool next(int posted)
    {
        inOrder = inOrder && posted == count;
        return ++count == functionsPerRun;
    }

    std::string verdict() const
    {
        return ZQtUtilBench::grouped(count)
            + (inOrder ? " functions, each once, in order" : " functions, out of order");
    }
};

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
    Ran ran;
    for (auto _ : state) {
        ran = Ran();
        QEventLoop loop;
        std::unique_ptr<QThread> poster(QThread::create([&] {
            for (int i = 0; i < functionsPerRun; ++i) {
                contender.post([&ran, &loop, i] {
                    if (ran.next(i))
                        loop.quit();
                });
            }
        }));
        poster->start();
        loop.exec();
        poster->wait();
    }
    ZQtUtilBench::result(ran.verdict());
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
    Ran ran; // touched by the worker only, while the main thread waits
    for (auto _ : state) {
        ran = Ran();
        QSemaphore done;
        for (int i = 0; i < functionsPerRun; ++i) {
            contender.post([&ran, &done, i] {
                if (ran.next(i))
                    done.release();
            });
        }
        done.acquire();
    }
    ZQtUtilBench::result(ran.verdict());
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

ZQTUTIL_BENCH_COMPARE("Forward, 100k functions worker -> main", ZQTUTIL_BENCH_RUN(BM_Forwarder_WorkerToMain),
    s_invokeMethod, ZQTUTIL_BENCH_RUN(BM_InvokeMethod_WorkerToMain), 1.0);
ZQTUTIL_BENCH_COMPARE("Forward, 100k functions main -> worker", ZQTUTIL_BENCH_RUN(BM_Forwarder_MainToWorker),
    s_invokeMethod, ZQTUTIL_BENCH_RUN(BM_InvokeMethod_MainToWorker), 1.0);
