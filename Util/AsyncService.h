#pragma once

/// @file
/// The worker-thread job service with progress, cancellation and errors.

#include <Util/ZQtUtilExport.h>

#include <QString>

#include <atomic>
#include <chrono>
#include <exception>
#include <functional>

class QObject;
class QWidget;

namespace Zelvan::Util {

/// Runs jobs one at a time, in the order they are started, on a worker thread of its own,
/// and delivers their progress and their end on the thread that created the service (the
/// owning thread, which must run a Qt event loop). All operations, and the destruction,
/// belong to the owning thread; a job talks to the service only through its Reporter.
/// @code
///     service.post([](AsyncService::Reporter* reporter) {
///             for (int i = 0; i < 100; ++i) {
///                 reporter->throwIfCancelled();
///                 work(i);
///                 reporter->reportProgress(i + 1);
///             }
///         })
///         .onProgress([bar](int value) { bar->setValue(value); })
///         .onError([](std::exception_ptr error) { show(error); })
///         .onFinished([] { done(); });   // the job starts here, when the runner goes
/// @endcode
/// A job ends in one of three ways: it returns (finished), it throws AsyncService::Cancelled
/// (cancelled), or it throws anything else (failed; the exception is kept in Task::error).
/// At most one end callback runs: onError for a failed job, onCancelled for a cancelled one,
/// onFinished otherwise, so a failed job without onError and a cancelled job without
/// onCancelled end in onFinished. A cancellation request only sets a flag the job may read;
/// what counts is how the job ends. Callbacks must not throw.
///
/// An end callback may post its own task again (a retry, through the same Task), to this
/// service or to another one of the same thread: it is then registered anew, runs again and
/// ends again with its callbacks, and is deleted only after its last end, by the service that
/// delivered it. Any callback may destroy the service that runs it, or the one it posted the
/// task to: the rest of that delivery is skipped, and the task goes with the delivery unless
/// a living service holds it (the destroyed one then sets Task::service to null).
///
/// Two options of a task, both off unless its runner turns them on:
/// @code
///     service.post(encodeVideo)
///         .keepAwake(tr("Encoding the video"))   // no sleep on idle while the job runs
///         .coalesceProgress()                     // at most one value per 40 ms
///         .onProgress([bar](int value) { bar->setValue(value); });
/// @endcode
/// - keepAwake holds a SleepBlocker with the reason, on the worker thread, from the moment
///   the job starts until it returns or throws; whether the system granted it does not
///   change how the job runs.
/// - coalesceProgress delivers at most one value per interval, always the latest reported:
///   the first value at once, then the latest one once the interval since the last
///   delivery has passed; and the last value reported before the job ended always arrives,
///   just before the end callback, even when the interval has not passed. Values reported
///   in between are never delivered. A job reporting far more often than the screen can
///   show then costs the owning thread one event per interval instead of one per value.
class ZQTUTIL_EXPORT AsyncService
{
public:
    struct Reporter;

    /// One job and its callbacks. The service owns a posted task and deletes it once its
    /// end has been delivered.
    struct Task
    {
        /// The service it was posted to (set by post); null once that service was destroyed
        /// while a callback of the task ran.
        AsyncService* service = nullptr;
        std::exception_ptr error;                        ///< What a failed job threw; empty otherwise.
        std::function<void(Reporter*)> work;             ///< The job, run on the worker thread.
        std::function<void()> onFinished;                ///< Called when the job returned (see above).
        std::function<void()> onCancelled;               ///< Called when the job threw Cancelled.
        std::function<void(int)> onProgress;             ///< Called with each reported value.
        std::function<void(std::exception_ptr)> onError; ///< Called with `error` when the job failed.
    };

    /// What a job holds while it runs. It lives until the job's end has been delivered on
    /// the owning thread, so threads that a job starts itself may use it until then, which
    /// in practice means until the job returns.
    struct Reporter
    {
        AsyncService* service; ///< The task's service.
        Task* task;            ///< The task being run.
        /// Set by AsyncService::cancel on the owning thread, read by the job.
        std::atomic<bool> cancelled{false};

        /// Made by post.
        Reporter(AsyncService* owner, Task* posted) : service(owner), task(posted) {}

        /// Sends `value` to the task's onProgress, from any thread. Values sent by one
        /// thread arrive in order, and before the job's end when sent before the job
        /// returned; a value that arrives after the end is dropped. With coalesced
        /// progress, only some of them arrive (see AsyncService).
        void reportProgress(int value) { service->report(this, value); }
        /// True once cancellation was requested.
        bool isCancelled() const { return cancelled.load(); }
        /// Throws AsyncService::Cancelled once cancellation was requested.
        void throwIfCancelled() const;

    private:
        // Where 1.1 kept the task's options. Code built against 1.1 reads it in its own copy
        // of reportProgress and, since it is never null, sends each value through offer().
        [[maybe_unused]] const void* m_options11 = this;
    };

    /// Returned by post: sets the task's callbacks, then starts the task when it is
    /// destroyed, so a runner kept as a temporary starts it at the end of the statement.
    /// It can be moved, not copied; a runner holding null (moved from, or returned by a
    /// post that refused its task) starts nothing and ignores the setters. It must not
    /// outlive its service.
    struct TaskRunner
    {
        Task* task; ///< The task to start; null when there is none.

        /// Holds `posted` (may be null); post makes runners.
        explicit TaskRunner(Task* posted) : task(posted) {}
        /// Takes the task over from `other`, which then holds null.
        TaskRunner(TaskRunner&& other) noexcept : task(other.task) { other.task = nullptr; }
        TaskRunner(const TaskRunner&) = delete;
        TaskRunner& operator=(const TaskRunner&) = delete;
        TaskRunner& operator=(TaskRunner&&) = delete;
        ~TaskRunner()
        {
            if (task)
                task->service->run(task);
        }

        /// Sets Task::onFinished; returns this runner, for chaining.
        TaskRunner& onFinished(std::function<void()> f) { return set(&Task::onFinished, std::move(f)); }
        /// Sets Task::onCancelled; returns this runner.
        TaskRunner& onCancelled(std::function<void()> f) { return set(&Task::onCancelled, std::move(f)); }
        /// Sets Task::onProgress; returns this runner.
        TaskRunner& onProgress(std::function<void(int)> f) { return set(&Task::onProgress, std::move(f)); }
        /// Sets Task::onError; returns this runner.
        TaskRunner& onError(std::function<void(std::exception_ptr)> f) { return set(&Task::onError, std::move(f)); }
        /// Keeps the machine from sleeping on idle while the job runs, for `reason` (shown
        /// by the system; an empty one keeps nothing awake); returns this runner.
        ZQTUTIL_EXPORT TaskRunner& keepAwake(const QString& reason);
        /// Delivers at most one progress value per `interval` (40 ms by default; 0 delivers
        /// every value again), the latest, and always the last one before the end; returns
        /// this runner.
        ZQTUTIL_EXPORT TaskRunner& coalesceProgress(std::chrono::milliseconds interval = std::chrono::milliseconds(40));

        /// Shows the task's progress on the taskbar entry of `window` (a TaskbarProgress): each
        /// value its onProgress gets (coalesced, as TaskbarProgress does), the error state when
        /// the job fails, kept until the window is next activated, and nothing once the job
        /// ended otherwise. It follows the callbacks the task has when it starts, whichever were
        /// set before or after it, and leaves what they do as it was. The window must belong to
        /// the service's owning thread; with a null window nothing is shown. Returns this runner.
        ZQTUTIL_EXPORT TaskRunner& showProgressOn(QWidget* window);

    private:
        template <class F>
        TaskRunner& set(F Task::*field, F f)
        {
            if (task)
                task->*field = std::move(f);
            return *this;
        }
    };

    /// Thrown by a job to end as cancelled.
    struct Cancelled
    {
    };

    /// The calling thread becomes the owning thread. The worker thread starts with the
    /// first task.
    AsyncService();
    /// Waits, without a time limit, for the running job to return (it is not asked to
    /// stop); tasks queued behind it never start. No callback runs afterwards; tasks not
    /// yet ended are deleted with their reporters.
    virtual ~AsyncService();

    AsyncService(const AsyncService&) = delete;
    AsyncService& operator=(const AsyncService&) = delete;

    /// Registers `task` (built with new; the service owns it from now on) and returns its
    /// runner: sets task->service, clears task->error and creates its reporter. Nothing runs
    /// until the runner is destroyed; from then on the worker reads the task, so leave it
    /// alone. Returns a runner holding null, and takes nothing, for a null task or one that
    /// is already registered, here or with another service.
    TaskRunner post(Task* task);
    /// Posts a new task running `work`, with no callbacks. An empty `work` fails the job
    /// with std::bad_function_call.
    TaskRunner post(std::function<void(Reporter*)> work);

    /// Asks a registered task's job to stop (sets its reporter's flag); it neither removes
    /// the task nor keeps it from starting. Ignores tasks that are not registered.
    void cancel(Task* task);
    /// True from post until the task's end has been delivered.
    bool contains(Task* task) const;
    /// True when no task is registered.
    bool empty() const;

    /// Moves `object` (no parent; living in the calling thread) to the worker thread, so that
    /// its slots and queued calls run there, between jobs, once the worker thread has started
    /// (with the first task). Move it back or destroy it before the service goes.
    void attach(QObject* object);

private:
    // The tasks with their reporters and options, the worker thread, the calls between the
    // threads, and all that the service does with them.
    class Impl;

    // What TaskRunner's destructor and Reporter::reportProgress call.
    void run(Task* task);
    void report(Reporter* reporter, int value);
#if defined(ZQTUTIL_ASYNCSERVICE_1_1_ABI)
    // What the inline members of code built against 1.1 call, defined for that code only.
    void report(Task* task, int value);
    void setKeepAwake(Task* task, const QString& reason);
    void setProgressInterval(Task* task, std::chrono::milliseconds interval);
    void offer(Reporter* reporter, int value);
#endif

    // A plain pointer, deleted by the destructor: a standard-library member of an exported
    // class has no DLL interface (MSVC's C4251).
    Impl* const m_impl;
};

inline void AsyncService::Reporter::throwIfCancelled() const
{
    if (isCancelled())
        throw Cancelled();
}

} // namespace Zelvan::Util
