#include "Util/AsyncService.h"

#include "Util/ThreadSanitizer.h"

#include <QDeadlineTimer>
#include <QThread>

namespace Zelvan::Util {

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
    for (auto it = m_tasks.cbegin(); it != m_tasks.cend(); ++it) {
        delete it.value();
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
    m_tasks.insert(task, new Reporter{this, task});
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
    // Two pointers fit std::function's small buffer: the closure needs no allocation of its own.
    m_workerForwarder.Forward([task, reporter] {
        if (QThread::currentThread()->isInterruptionRequested())
            return;
        bool cancelled = false;
        // A job that runs a nested event loop on the worker may run the next job inside it.
        const RunningJob outer = t_runningJob;
        t_runningJob = {task->service, task};
        try {
            task->work(reporter);
        } catch (const Cancelled&) {
            cancelled = true;
        } catch (...) {
            task->error = std::current_exception();
        }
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
        m_ownerForwarder.Forward([task, value] {
            if (task->onProgress)
                task->onProgress(value);
        });
        return;
    }
    // Sent from a thread of the job's own, or after the job returned: the task may be gone
    // when the value arrives, so look it up first.
    m_ownerForwarder.Forward([this, task, value] {
        if (m_tasks.contains(task) && task->onProgress)
            task->onProgress(value);
    });
}

void AsyncService::complete(Task* task, bool cancelled)
{
    delete m_tasks.take(task);
    if (task->error && task->onError)
        task->onError(task->error);
    else if (cancelled && task->onCancelled)
        task->onCancelled();
    else if (task->onFinished)
        task->onFinished();
    delete task;
}

} // namespace Zelvan::Util
