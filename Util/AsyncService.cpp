#include "Util/AsyncService.h"

#include "Util/SleepBlocker.h"
#include "Util/ThreadSanitizer.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <optional>

namespace Zelvan::Util {

// The worker offers every value; the owning thread takes the latest when it delivers. At
// most one delivery is on its way at a time, so the owner sees one event per interval.
struct AsyncService::ProgressCoalescer
{
    explicit ProgressCoalescer(std::chrono::milliseconds interval) : interval(interval)
    {
        timer.setSingleShot(true);
        // Never early: a coarse timer may fire within 5% before its time.
        timer.setTimerType(Qt::PreciseTimer);
    }

    const std::chrono::milliseconds interval;
    std::atomic<int> latest{0};
    // True from an offer until the delivery that takes it: while true, offers only replace
    // the value.
    std::atomic<bool> pending{false};
    QElapsedTimer sinceDelivery; // owning thread only, as the timer
    QTimer timer;
};

// A callback of `task` being run on the owning thread. Inside it the service may be
// destroyed, and an end callback may post the task again: the outermost delivery of the
// task deletes it once nothing has it any more.
struct AsyncService::Delivery
{
    AsyncService* service;
    Task* task;
    Delivery* outer;
    bool serviceGone = false;

    bool isOutermostOfItsTask() const
    {
        for (const Delivery* other = outer; other; other = other->outer) {
            if (other->task == task)
                return false;
        }
        return true;
    }
};

namespace {

// The job that the calling thread runs, if it is a worker running one.
struct RunningJob
{
    const AsyncService* service = nullptr;
    const AsyncService::Task* task = nullptr;
};
thread_local RunningJob t_runningJob;

} // namespace

AsyncService::AsyncService() : m_thread(new QThread)
{
    m_workerForwarder.moveToThread(m_thread.get());
    if constexpr (ThreadSanitizer::active) {
        // wait() joins the worker out of the sanitizer's sight: mark the thread's last step.
        QObject::connect(m_thread.get(), &QThread::finished, [this] { ThreadSanitizer::happensBefore(this); });
    }
}

AsyncService::~AsyncService()
{
    // A running job runs to its end. The loop delivers every event already queued in one
    // pass before it looks at quit(), so the jobs behind it are told apart by the interruption.
    m_thread->requestInterruption();
    m_thread->quit();
    m_thread->wait(QDeadlineTimer(QDeadlineTimer::Forever));
    ThreadSanitizer::happensAfter(this);
    // A task whose callback runs now is deleted by its delivery, once that callback returns.
    for (Delivery* delivery = m_delivery; delivery; delivery = delivery->outer) {
        delivery->serviceGone = true;
        if (Reporter* reporter = m_tasks.take(delivery->task))
            drop(reporter);
    }
    for (auto it = m_tasks.cbegin(); it != m_tasks.cend(); ++it) {
        drop(it.value());
        delete it.key();
    }
    // The members go in reverse order: the owner forwarder first, dropping the ends and
    // progress values still queued for this thread, then the worker forwarder with the
    // jobs that never started, then the thread.
}

AsyncService::TaskRunner AsyncService::post(Task* task)
{
    if (!task || m_tasks.contains(task))
        return TaskRunner(nullptr);
    task->service = this;
    task->error = nullptr;
    m_tasks.insert(task, new Reporter(this, task));
    return TaskRunner(task);
}

AsyncService::TaskRunner AsyncService::post(std::function<void(Reporter*)> work)
{
    auto* task = new Task;
    task->work = std::move(work);
    return post(task);
}

void AsyncService::cancel(Task* task)
{
    if (Reporter* reporter = m_tasks.value(task))
        reporter->cancelled.exchange(true);
}

bool AsyncService::contains(Task* task) const
{
    return m_tasks.contains(task);
}

bool AsyncService::empty() const
{
    return m_tasks.isEmpty();
}

void AsyncService::attach(QObject* object)
{
    if (object)
        object->moveToThread(m_thread.get());
}

void AsyncService::run(Task* task)
{
    if (!m_thread->isRunning())
        m_thread->start(QThread::InheritPriority);
    Reporter* const reporter = m_tasks.value(task);
    if (reporter->progressInterval.count() > 0) {
        reporter->coalescer = new ProgressCoalescer(reporter->progressInterval);
        QObject::connect(&reporter->coalescer->timer, &QTimer::timeout, [this, task] { deliverCoalesced(task); });
    }
    // Two pointers fit std::function's small buffer: the closure needs no allocation of its own.
    m_workerForwarder.Forward([task, reporter] {
        if (QThread::currentThread()->isInterruptionRequested())
            return;
        bool cancelled = false;
        // A job that runs a nested event loop on the worker may run the next job inside it.
        const RunningJob outer = t_runningJob;
        t_runningJob = {task->service, task};
        std::optional<SleepBlocker> awake;
        if (!reporter->keepAwakeReason.isEmpty())
            awake.emplace(reporter->keepAwakeReason);
        try {
            task->work(reporter);
        } catch (const Cancelled&) {
            cancelled = true;
        } catch (...) {
            task->error = std::current_exception();
        }
        awake.reset();
        t_runningJob = outer;
        task->service->m_ownerForwarder.Forward([task, cancelled] { task->service->complete(task, cancelled); });
    });
}

void AsyncService::report(Task* task, int value)
{
    if (t_runningJob.service == this && t_runningJob.task == task) {
        // Sent by the job itself on the worker, so it arrives before the job's end, while the
        // task is registered. A pointer and an int fit std::function's small buffer: the value
        // costs no allocation of its own, and no free on the other thread.
        m_ownerForwarder.Forward([task, value] { task->service->deliverProgress(task, value); });
        return;
    }
    // Sent from a thread of the job's own, or after the job returned: the task may be gone
    // when the value arrives, so look it up first.
    m_ownerForwarder.Forward([this, task, value] {
        if (m_tasks.contains(task))
            deliverProgress(task, value);
    });
}

void AsyncService::setKeepAwake(Task* task, const QString& reason)
{
    if (Reporter* reporter = m_tasks.value(task))
        reporter->keepAwakeReason = reason;
}

void AsyncService::setProgressInterval(Task* task, std::chrono::milliseconds interval)
{
    if (Reporter* reporter = m_tasks.value(task))
        reporter->progressInterval = interval;
}

void AsyncService::offer(ProgressCoalescer* coalescer, Task* task, int value)
{
    coalescer->latest.store(value, std::memory_order_relaxed);
    if (coalescer->pending.exchange(true))
        return; // the delivery on its way takes this value
    // From a thread of the job's own the value may arrive after the end: look the task up.
    m_ownerForwarder.Forward([this, task] {
        Reporter* reporter = m_tasks.value(task);
        if (!reporter)
            return;
        const QElapsedTimer& since = reporter->coalescer->sinceDelivery;
        const std::chrono::milliseconds interval = reporter->coalescer->interval;
        if (!since.isValid() || since.hasExpired(interval.count()))
            deliverCoalesced(task);
        else
            reporter->coalescer->timer.start(interval - std::chrono::milliseconds(since.elapsed()));
    });
}

void AsyncService::deliverCoalesced(Task* task)
{
    ProgressCoalescer* const coalescer = m_tasks.value(task)->coalescer;
    if (!coalescer->pending.exchange(false))
        return;
    const int value = coalescer->latest.load(std::memory_order_relaxed);
    coalescer->sinceDelivery.start();
    deliverProgress(task, value);
}

void AsyncService::deliverProgress(Task* task, int value)
{
    if (!task->onProgress)
        return;
    Delivery delivery{this, task, m_delivery};
    m_delivery = &delivery;
    task->onProgress(value);
    endDelivery(delivery);
}

void AsyncService::complete(Task* task, bool cancelled)
{
    Delivery delivery{this, task, m_delivery};
    m_delivery = &delivery;
    // The last value reported before the end, if it is still waiting for its turn.
    if (m_tasks.value(task)->coalescer)
        deliverCoalesced(task);
    if (!delivery.serviceGone) {
        drop(m_tasks.take(task));
        // Called through copies: a callback that posts its task again may set new callbacks.
        if (task->error && task->onError)
            std::function<void(std::exception_ptr)>(task->onError)(task->error);
        else if (cancelled && task->onCancelled)
            std::function<void()>(task->onCancelled)();
        else if (task->onFinished)
            std::function<void()>(task->onFinished)();
    }
    endDelivery(delivery);
}

void AsyncService::drop(Reporter* reporter)
{
    delete reporter->coalescer;
    delete reporter;
}

// Static: the service may be gone, and with it the object a member would be called on.
void AsyncService::endDelivery(Delivery& delivery)
{
    if (!delivery.serviceGone)
        delivery.service->m_delivery = delivery.outer;
    if (!delivery.isOutermostOfItsTask())
        return;
    // Gone with the service, or ended and not posted again.
    if (delivery.serviceGone || !delivery.service->m_tasks.contains(delivery.task))
        delete delivery.task;
}

} // namespace Zelvan::Util
