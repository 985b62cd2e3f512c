// The members that code built against 1.1 calls from its copies of the inline ones, which
// the header declares for this file alone (they are defined at its end).
#define ZQTUTIL_ASYNCSERVICE_1_1_ABI
#include "Util/AsyncService.h"

#include "Util/SleepBlocker.h"
#include "Util/TaskbarProgress_p.h"
#include "Util/ThreadSanitizer_p.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>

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

// What a task's runner asked for beyond its callbacks; only the tasks that ask have one.
struct TaskOptions
{
    QString keepAwakeReason;
    std::chrono::milliseconds progressInterval{0};
    QPointer<QWidget> taskbarWindow;
    // Made when the job starts, if progressInterval asks for it.
    std::unique_ptr<ProgressCoalescer> coalescer;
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

// A callback of a task being run on this thread, by any service. Inside it a service may be
// destroyed, and an end callback may post the task again, to its service or another one:
// the outermost delivery of the task deletes it once no service holds it.
struct Delivery
{
    AsyncService* service;
    AsyncService::Task* task;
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
// The callbacks being run on this thread, innermost first (a callback may run a nested
// event loop, and a task may move from service to service).
thread_local Delivery* t_delivery = nullptr;

} // namespace

class ZQTUTIL_NO_EXPORT AsyncService::Impl
{
public:
    // The reporter of a task and what the service made for it.
    struct Registration : Reporter
    {
        using Reporter::Reporter;
        std::unique_ptr<TaskOptions> options;
    };

    explicit Impl(AsyncService* owner);
    ~Impl();

    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    // The registration of a task posted here; null for any other.
    Registration* registrationOf(Task* task)
    {
        const auto found = tasks.find(task);
        return found == tasks.end() ? nullptr : &found->second;
    }

    // The options of a task posted here, made at the first that its runner sets; null for
    // a task that is not registered.
    TaskOptions* optionsOf(Task* task);

    TaskRunner post(Task* task);
    void run(Task* task);
    void report(Registration* registration, int value);
    void offer(Registration* registration, ProgressCoalescer* coalescer, int value);
    void deliverCoalesced(Task* task);
    void deliverProgress(Task* task, int value);
    void complete(Task* task, bool cancelled);
    // Forgets a task and what the service made for it (the task itself is not deleted).
    void drop(Task* task) { tasks.erase(task); }

    // Runs `callback` as a delivery of `task`.
    template <class Callback>
    void deliver(Task* task, Callback&& callback);
    // Static: the service may be gone, and with it the object a member would be called on.
    // `chain` is this thread's t_delivery.
    static void endDelivery(Delivery& delivery, Delivery*& chain);

    // The service this is the private part of.
    AsyncService* const service;
    // Every task posted and not yet ended.
    std::unordered_map<Task*, Registration> tasks;
    QThread thread;
    // Run what is posted to them on the worker thread and on the owning thread; destroyed
    // by the destructor, the owner's first.
    std::unique_ptr<Inbox> workerInbox = std::make_unique<Inbox>();
    std::unique_ptr<Inbox> ownerInbox = std::make_unique<Inbox>();
};

AsyncService::Impl::Impl(AsyncService* owner) : service(owner)
{
    workerInbox->moveToThread(&thread);
    if constexpr (ThreadSanitizer::active) {
        // wait() joins the worker out of the sanitizer's sight: mark the thread's last step.
        QObject::connect(&thread, &QThread::finished, [this] { ThreadSanitizer::happensBefore(this); });
    }
}

AsyncService::Impl::~Impl()
{
    // 1. A running job runs to its end. The loop delivers every event already queued in one
    // pass before it looks at quit(), so the jobs behind it are told apart by the
    // interruption.
    thread.requestInterruption();
    thread.quit();
    thread.wait(QDeadlineTimer(QDeadlineTimer::Forever));
    ThreadSanitizer::happensAfter(this);
    // 2. A task whose callback runs now, on behalf of this service or of another one it was
    // posted here from, is deleted by its delivery once that callback returns: this service
    // lets go of it and is no longer its service.
    for (Delivery* delivery = t_delivery; delivery; delivery = delivery->outer) {
        if (delivery->service == service)
            delivery->serviceGone = true;
        if (delivery->task->service == service) {
            drop(delivery->task);
            delivery->task->service = nullptr;
        }
    }
    // 3. The other tasks not yet ended go with their reporters and options.
    for (auto& [task, registration] : tasks)
        delete task;
    tasks.clear();
    // 4. The calls still queued: the ends and progress values for the owning thread first,
    // then the jobs that never started (their inbox lives in the finished worker thread).
    ownerInbox.reset();
    workerInbox.reset();
    // 5. The thread, which has finished, goes with the members.
}

TaskOptions* AsyncService::Impl::optionsOf(Task* task)
{
    Registration* const registration = registrationOf(task);
    if (!registration)
        return nullptr;
    if (!registration->options)
        registration->options = std::make_unique<TaskOptions>();
    return registration->options.get();
}

AsyncService::TaskRunner AsyncService::Impl::post(Task* task)
{
    if (!task)
        return TaskRunner(nullptr);
    // A task another service holds is that service's until it ends.
    if (task->service && task->service != service && task->service->contains(task))
        return TaskRunner(nullptr);
    if (!tasks.try_emplace(task, service, task).second)
        return TaskRunner(nullptr);
    task->service = service;
    task->error = nullptr;
    return TaskRunner(task);
}

void AsyncService::Impl::run(Task* task)
{
    if (!thread.isRunning())
        thread.start(QThread::InheritPriority);
    Registration* const registration = registrationOf(task);
    if (!registration)
        return;
    const TaskOptions* const options = registration->options.get();
    if (options && options->taskbarWindow)
        Internal::ShowProgressOnTaskbar(task, options->taskbarWindow);
    if (options && options->progressInterval.count() > 0) {
        registration->options->coalescer = std::make_unique<ProgressCoalescer>(options->progressInterval);
        QObject::connect(&options->coalescer->timer, &QTimer::timeout, [this, task] { deliverCoalesced(task); });
    }
    // The calls carry two pointers each, no more: one allocation of the same size per call.
    workerInbox->post([this, registration] {
        if (QThread::currentThread()->isInterruptionRequested())
            return;
        Task* const task = registration->task;
        bool cancelled = false;
        // A job that runs a nested event loop on the worker may run the next job inside it.
        const RunningJob outer = t_runningJob;
        t_runningJob = {service, task};
        std::optional<SleepBlocker> awake;
        if (registration->options && !registration->options->keepAwakeReason.isEmpty())
            awake.emplace(registration->options->keepAwakeReason);
        try {
            task->work(registration);
        } catch (const Cancelled&) {
            cancelled = true;
        } catch (...) {
            task->error = std::current_exception();
        }
        awake.reset();
        t_runningJob = outer;
        // Until its end is delivered, the task is this service's.
        ownerInbox->post([task, cancelled] { task->service->m_impl->complete(task, cancelled); });
    });
}

void AsyncService::Impl::report(Registration* registration, int value)
{
    Task* const task = registration->task;
    if (registration->options && registration->options->coalescer) {
        offer(registration, registration->options->coalescer.get(), value);
        return;
    }
    if (t_runningJob.service == service && t_runningJob.task == task) {
        // Sent by the job itself on the worker, so it arrives before the job's end, while the
        // task is registered.
        ownerInbox->post([this, task, value] { deliverProgress(task, value); });
        return;
    }
    // Sent from a thread of the job's own, or after the job returned: the task may be gone
    // when the value arrives, so look it up first.
    ownerInbox->post([this, task, value] {
        if (registrationOf(task))
            deliverProgress(task, value);
    });
}

void AsyncService::Impl::offer(Registration* registration, ProgressCoalescer* coalescer, int value)
{
    coalescer->latest.store(value, std::memory_order_relaxed);
    if (coalescer->pending.exchange(true))
        return; // the delivery on its way takes this value
    // From a thread of the job's own the value may arrive after the end: look the task up.
    ownerInbox->post([this, task = registration->task] {
        const Registration* const registered = registrationOf(task);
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

void AsyncService::Impl::deliverCoalesced(Task* task)
{
    ProgressCoalescer* const coalescer = registrationOf(task)->options->coalescer.get();
    if (!coalescer->pending.exchange(false))
        return;
    const int value = coalescer->latest.load(std::memory_order_relaxed);
    coalescer->sinceDelivery.start();
    deliverProgress(task, value);
}

void AsyncService::Impl::deliverProgress(Task* task, int value)
{
    if (task->onProgress)
        deliver(task, [task, value] { task->onProgress(value); });
}

void AsyncService::Impl::complete(Task* task, bool cancelled)
{
    deliver(task, [this, task, cancelled] {
        // The last value reported before the end, if it is still waiting for its turn.
        const TaskOptions* const options = registrationOf(task)->options.get();
        if (options && options->coalescer) {
            Delivery* const delivery = t_delivery;
            deliverCoalesced(task);
            if (delivery->serviceGone)
                return;
        }
        drop(task);
        // Called through copies: a callback that posts its task again may set new callbacks.
        if (task->error && task->onError)
            std::function<void(std::exception_ptr)>(task->onError)(task->error);
        else if (cancelled && task->onCancelled)
            std::function<void()>(task->onCancelled)();
        else if (task->onFinished)
            std::function<void()>(task->onFinished)();
    });
}

template <class Callback>
void AsyncService::Impl::deliver(Task* task, Callback&& callback)
{
    // Looked up once: every value and end passes here.
    Delivery*& chain = t_delivery;
    Delivery delivery{service, task, chain};
    chain = &delivery;
    callback();
    endDelivery(delivery, chain);
}

void AsyncService::Impl::endDelivery(Delivery& delivery, Delivery*& chain)
{
    chain = delivery.outer;
    if (!delivery.isOutermostOfItsTask())
        return;
    // Ended and not posted again, or let go by a service that was destroyed meanwhile.
    Task* const task = delivery.task;
    if (!task->service || !task->service->contains(task))
        delete task;
}

AsyncService::AsyncService() : m_impl(new Impl(this)) {}

AsyncService::~AsyncService()
{
    delete m_impl;
}

AsyncService::TaskRunner AsyncService::post(Task* task)
{
    return m_impl->post(task);
}

AsyncService::TaskRunner AsyncService::post(std::function<void(Reporter*)> work)
{
    auto* task = new Task;
    task->work = std::move(work);
    return post(task);
}

void AsyncService::cancel(Task* task)
{
    if (Reporter* reporter = m_impl->registrationOf(task))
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
    m_impl->run(task);
}

void AsyncService::report(Reporter* reporter, int value)
{
    // Every reporter is the base of a registration: the service makes them.
    m_impl->report(static_cast<Impl::Registration*>(reporter), value);
}

AsyncService::TaskRunner& AsyncService::TaskRunner::keepAwake(const QString& reason)
{
    if (TaskOptions* options = task ? task->service->m_impl->optionsOf(task) : nullptr)
        options->keepAwakeReason = reason;
    return *this;
}

AsyncService::TaskRunner& AsyncService::TaskRunner::coalesceProgress(std::chrono::milliseconds interval)
{
    if (TaskOptions* options = task ? task->service->m_impl->optionsOf(task) : nullptr)
        options->progressInterval = interval;
    return *this;
}

AsyncService::TaskRunner& AsyncService::TaskRunner::showProgressOn(QWidget* window)
{
    if (TaskOptions* options = task && window ? task->service->m_impl->optionsOf(task) : nullptr)
        options->taskbarWindow = window;
    return *this;
}

// Code built against 1.1 calls these from its own copies of the inline members. Its
// reportProgress sends every value through offer(), since the field it reads there is never
// null; report() is what it would call otherwise.

void AsyncService::report(Task* task, int value)
{
    m_impl->ownerInbox->post([this, task, value] {
        if (m_impl->registrationOf(task))
            m_impl->deliverProgress(task, value);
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
    report(reporter, value);
}

} // namespace Zelvan::Util
