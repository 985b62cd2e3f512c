#include "Util/AsyncService.h"

#include "Util/SleepBlocker.h"
#include "Util/ThreadSanitizer_p.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEvent>
#include <QThread>
#include <QTimer>

#include <optional>
#include <unordered_map>

namespace Zelvan::Util {

namespace {

// The worker offers every value; the owning thread takes the latest when it delivers. At
// most one delivery is on its way at a time, so the owner sees one event per interval.
struct ProgressCoalescer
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

// A call to make on the thread of the object the event is posted to.
class CallEvent : public QEvent
{
public:
    static Type callType()
    {
        static const Type s_type = Type(registerEventType());
        return s_type;
    }

    CallEvent() : QEvent(callType()) {}
    virtual void call() = 0;
};

template <class Function>
class FunctionCall final : public CallEvent
{
public:
    explicit FunctionCall(Function function) : m_function(std::move(function)) {}
    void call() override { m_function(); }

private:
    Function m_function;
};

// The job that the calling thread runs, if it is a worker running one.
struct RunningJob
{
    const AsyncService* service = nullptr;
    const AsyncService::Task* task = nullptr;
};
thread_local RunningJob t_runningJob;

// Runs functions on the thread it lives in, later, one posted event each: the same order as
// a queued signal to itself (per sending thread, and among the other events posted to that
// thread), but a single allocation of just the function, where a queued signal also
// allocates Qt's call event and a copy of its argument. Calls still queued when it is
// destroyed never run.
class Inbox final : public QObject
{
public:
    template <class Function>
    void post(Function function)
    {
        QEvent* const event = new FunctionCall<Function>(std::move(function));
        ThreadSanitizer::happensBefore(this);
        QCoreApplication::postEvent(this, event);
    }

protected:
    bool event(QEvent* event) override
    {
        // Before the event is read: it was made on the posting thread.
        ThreadSanitizer::happensAfter(this);
        if (event->type() != CallEvent::callType())
            return QObject::event(event);
        static_cast<CallEvent*>(event)->call();
        return true;
    }
};

} // namespace

struct AsyncService::TaskOptions
{
    QString keepAwakeReason;
    std::chrono::milliseconds progressInterval{0};
    // Made when the job starts, if progressInterval asks for it.
    std::unique_ptr<ProgressCoalescer> coalescer;
};

class AsyncService::Impl
{
public:
    // The reporter of a registered task; null for any other.
    Reporter* reporterOf(Task* task)
    {
        const auto found = tasks.find(task);
        return found == tasks.end() ? nullptr : &found->second;
    }

    // The options of a registered task, made at the first that its runner sets; null for
    // a task that is not registered.
    TaskOptions* optionsOf(Task* task)
    {
        Reporter* const reporter = reporterOf(task);
        if (reporter && !reporter->options)
            reporter->options = new TaskOptions;
        return reporter ? reporter->options : nullptr;
    }

    // A callback of `task` being run on the owning thread. Inside it the service may be
    // destroyed, and an end callback may post the task again: the outermost delivery of the
    // task deletes it once nothing has it any more.
    struct Delivery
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

    // Static: the service may be gone, and with it the object a member would be called on.
    static void endDelivery(Delivery& delivery)
    {
        if (!delivery.serviceGone)
            delivery.service->m_impl->delivery = delivery.outer;
        if (!delivery.isOutermostOfItsTask())
            return;
        // Gone with the service, or ended and not posted again.
        if (delivery.serviceGone || !delivery.service->contains(delivery.task))
            delete delivery.task;
    }

    // Every task posted and not yet ended, with its reporter.
    std::unordered_map<Task*, Reporter> tasks;
    // The callbacks being run, innermost first (a callback may run a nested event loop).
    Delivery* delivery = nullptr;
    QThread thread;
    // Run what is posted to them on the worker thread and on the owning thread.
    Inbox workerInbox;
    Inbox ownerInbox;
};

AsyncService::AsyncService() : m_impl(new Impl)
{
    m_impl->workerInbox.moveToThread(&m_impl->thread);
    if constexpr (ThreadSanitizer::active) {
        // wait() joins the worker out of the sanitizer's sight: mark the thread's last step.
        QObject::connect(&m_impl->thread, &QThread::finished, [this] { ThreadSanitizer::happensBefore(this); });
    }
}

AsyncService::~AsyncService()
{
    // A running job runs to its end. The loop delivers every event already queued in one
    // pass before it looks at quit(), so the jobs behind it are told apart by the interruption.
    m_impl->thread.requestInterruption();
    m_impl->thread.quit();
    m_impl->thread.wait(QDeadlineTimer(QDeadlineTimer::Forever));
    ThreadSanitizer::happensAfter(this);
    // A task whose callback runs now is deleted by its delivery, once that callback returns.
    for (Impl::Delivery* delivery = m_impl->delivery; delivery; delivery = delivery->outer) {
        delivery->serviceGone = true;
        if (contains(delivery->task))
            drop(delivery->task);
    }
    for (auto& [task, reporter] : m_impl->tasks) {
        delete reporter.options;
        delete task;
    }
    // The parts go in reverse order: the owner's inbox first, dropping the ends and progress
    // values still queued for this thread, then the worker's with the jobs that never
    // started, then the thread, then the reporters.
}

AsyncService::TaskRunner AsyncService::post(Task* task)
{
    if (!task)
        return TaskRunner(nullptr);
    if (!m_impl->tasks.try_emplace(task, this, task).second)
        return TaskRunner(nullptr);
    task->service = this;
    task->error = nullptr;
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
    if (Reporter* reporter = m_impl->reporterOf(task))
        reporter->cancelled.exchange(true);
}

bool AsyncService::contains(Task* task) const
{
    return m_impl->tasks.count(task) > 0;
}

bool AsyncService::empty() const
{
    return m_impl->tasks.empty();
}

void AsyncService::attach(QObject* object)
{
    if (object)
        object->moveToThread(&m_impl->thread);
}

void AsyncService::run(Task* task)
{
    if (!m_impl->thread.isRunning())
        m_impl->thread.start(QThread::InheritPriority);
    Reporter* const reporter = m_impl->reporterOf(task);
    if (!reporter)
        return;
    TaskOptions* const options = reporter->options;
    if (options && options->progressInterval.count() > 0) {
        options->coalescer = std::make_unique<ProgressCoalescer>(options->progressInterval);
        QObject::connect(&options->coalescer->timer, &QTimer::timeout, [this, task] { deliverCoalesced(task); });
    }
    m_impl->workerInbox.post([task, reporter] {
        if (QThread::currentThread()->isInterruptionRequested())
            return;
        bool cancelled = false;
        // A job that runs a nested event loop on the worker may run the next job inside it.
        const RunningJob outer = t_runningJob;
        t_runningJob = {task->service, task};
        std::optional<SleepBlocker> awake;
        if (reporter->options && !reporter->options->keepAwakeReason.isEmpty())
            awake.emplace(reporter->options->keepAwakeReason);
        try {
            task->work(reporter);
        } catch (const Cancelled&) {
            cancelled = true;
        } catch (...) {
            task->error = std::current_exception();
        }
        awake.reset();
        t_runningJob = outer;
        task->service->m_impl->ownerInbox.post([task, cancelled] { task->service->complete(task, cancelled); });
    });
}

void AsyncService::report(Task* task, int value)
{
    if (t_runningJob.service == this && t_runningJob.task == task) {
        // Sent by the job itself on the worker, so it arrives before the job's end, while the
        // task is registered.
        m_impl->ownerInbox.post([task, value] { task->service->deliverProgress(task, value); });
        return;
    }
    // Sent from a thread of the job's own, or after the job returned: the task may be gone
    // when the value arrives, so look it up first.
    m_impl->ownerInbox.post([this, task, value] {
        if (contains(task))
            deliverProgress(task, value);
    });
}

void AsyncService::setKeepAwake(Task* task, const QString& reason)
{
    if (TaskOptions* options = m_impl->optionsOf(task))
        options->keepAwakeReason = reason;
}

void AsyncService::setProgressInterval(Task* task, std::chrono::milliseconds interval)
{
    if (TaskOptions* options = m_impl->optionsOf(task))
        options->progressInterval = interval;
}

void AsyncService::offer(Reporter* reporter, int value)
{
    Task* const task = reporter->task;
    ProgressCoalescer* const coalescer = reporter->options->coalescer.get();
    if (!coalescer) {
        report(task, value);
        return;
    }
    coalescer->latest.store(value, std::memory_order_relaxed);
    if (coalescer->pending.exchange(true))
        return; // the delivery on its way takes this value
    // From a thread of the job's own the value may arrive after the end: look the task up.
    m_impl->ownerInbox.post([this, task] {
        const Reporter* const registered = m_impl->reporterOf(task);
        if (!registered)
            return;
        ProgressCoalescer& coalescing = *registered->options->coalescer;
        const QElapsedTimer& since = coalescing.sinceDelivery;
        if (!since.isValid() || since.hasExpired(coalescing.interval.count()))
            deliverCoalesced(task);
        else
            coalescing.timer.start(coalescing.interval - std::chrono::milliseconds(since.elapsed()));
    });
}

void AsyncService::deliverCoalesced(Task* task)
{
    ProgressCoalescer* const coalescer = m_impl->reporterOf(task)->options->coalescer.get();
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
    Impl::Delivery delivery{this, task, m_impl->delivery};
    m_impl->delivery = &delivery;
    task->onProgress(value);
    Impl::endDelivery(delivery);
}

void AsyncService::complete(Task* task, bool cancelled)
{
    Impl::Delivery delivery{this, task, m_impl->delivery};
    m_impl->delivery = &delivery;
    // The last value reported before the end, if it is still waiting for its turn.
    const TaskOptions* const options = m_impl->reporterOf(task)->options;
    if (options && options->coalescer)
        deliverCoalesced(task);
    if (!delivery.serviceGone) {
        drop(task);
        // Called through copies: a callback that posts its task again may set new callbacks.
        if (task->error && task->onError)
            std::function<void(std::exception_ptr)>(task->onError)(task->error);
        else if (cancelled && task->onCancelled)
            std::function<void()>(task->onCancelled)();
        else if (task->onFinished)
            std::function<void()>(task->onFinished)();
    }
    Impl::endDelivery(delivery);
}

void AsyncService::drop(Task* task)
{
    const auto registered = m_impl->tasks.find(task);
    delete registered->second.options;
    m_impl->tasks.erase(registered);
}

} // namespace Zelvan::Util
