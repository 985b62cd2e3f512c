#include "Util/TaskbarProgress.h"

#include "Util/TaskbarProgress_p.h"

#include "Util/AsyncService.h"
#include "Util/Platforms/TaskbarProgressBackend_p.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <memory>

namespace Zelvan::Util {

namespace {

// As AsyncService's coalesced progress: about what a screen shows, far below what a job
// may report.
constexpr std::chrono::milliseconds s_interval(40);

bool operator==(const Backend::TaskbarView& a, const Backend::TaskbarView& b)
{
    return a.state == b.state && a.value == b.value && a.count == b.count;
}

} // namespace

class ZQTUTIL_NO_EXPORT TaskbarProgress::Impl
{
public:
    explicit Impl(QWidget* shownOn) : window(shownOn), entry(Backend::OpenTaskbarEntry(shownOn))
    {
        coalescing.setSingleShot(true);
        // Never early: a coarse timer may fire within 5% before its time.
        coalescing.setTimerType(Qt::PreciseTimer);
        QObject::connect(&coalescing, &QTimer::timeout, [this] { send(); });
    }

    // A value goes at once when none went within the interval, else once it has passed;
    // anything else goes at once.
    void changed(bool coalesce)
    {
        if (!entry)
            return;
        if (!coalesce || !sinceSent.isValid() || sinceSent.hasExpired(s_interval.count())) {
            send();
            return;
        }
        if (!coalescing.isActive())
            coalescing.start(s_interval - std::chrono::milliseconds(sinceSent.elapsed()));
    }

    void send()
    {
        coalescing.stop();
        if (view == shown)
            return;
        Backend::ShowOnTaskbar(*entry, view);
        shown = view;
        sinceSent.start();
    }

    QPointer<QWidget> window;
    const Backend::TaskbarEntryHandle entry;
    Backend::TaskbarView view;
    // What the system was last given.
    Backend::TaskbarView shown;
    QElapsedTimer sinceSent;
    QTimer coalescing;
};

TaskbarProgress::TaskbarProgress(QWidget* window) : QObject(window), m_impl(new Impl(window)) {}

TaskbarProgress::~TaskbarProgress()
{
    clear();
    delete m_impl;
}

QWidget* TaskbarProgress::window() const
{
    return m_impl->window;
}

int TaskbarProgress::value() const
{
    return m_impl->view.value;
}

void TaskbarProgress::setValue(int percent)
{
    Backend::TaskbarView& view = m_impl->view;
    view.value = std::clamp(percent, 0, 100);
    const bool shownAsBar = view.state != State::Hidden && view.state != State::Indeterminate;
    view.state = shownAsBar ? view.state : State::Normal;
    m_impl->changed(shownAsBar);
}

TaskbarProgress::State TaskbarProgress::state() const
{
    return m_impl->view.state;
}

void TaskbarProgress::setState(State state)
{
    m_impl->view.state = state;
    m_impl->changed(false);
}

int TaskbarProgress::count() const
{
    return m_impl->view.count;
}

void TaskbarProgress::setCount(int count)
{
    m_impl->view.count = std::max(count, 0);
    m_impl->changed(false);
}

void TaskbarProgress::clear()
{
    m_impl->view = Backend::TaskbarView();
    m_impl->changed(false);
}

// The tie of an AsyncService task to a taskbar entry lives here, with the entry, so that the
// service knows nothing of it but the runner's member.

namespace {

// Names the entry a task shows, so that the next task on the window finds it.
const char* const s_taskEntryName = "zqtutil-task-progress";

// Deletes `progress` once the window it shows on is next activated: an error stays in sight
// until the user has seen the window.
class UntilActivated : public QObject
{
public:
    explicit UntilActivated(TaskbarProgress* progress) : QObject(progress), m_progress(progress)
    {
        progress->window()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::WindowActivate)
            m_progress->deleteLater();
        return false;
    }

private:
    TaskbarProgress* const m_progress;
};

// The entry of one task, shared by its callbacks: it goes with them, unless an error keeps
// it.
class TaskEntry
{
public:
    explicit TaskEntry(QWidget* window)
    {
        // One task at a time on a window's entry: an error kept from an earlier one gives way.
        delete window->findChild<TaskbarProgress*>(QLatin1String(s_taskEntryName), Qt::FindDirectChildrenOnly);
        m_progress = new TaskbarProgress(window);
        m_progress->setObjectName(QLatin1String(s_taskEntryName));
    }
    ~TaskEntry() { delete m_progress; }

    TaskEntry(const TaskEntry&) = delete;
    TaskEntry& operator=(const TaskEntry&) = delete;

    void setValue(int value)
    {
        if (m_progress)
            m_progress->setValue(value);
    }

    void end(bool failed)
    {
        if (!m_progress)
            return;
        if (!failed || !m_progress->window()) {
            delete m_progress;
            return;
        }
        m_progress->setState(TaskbarProgress::State::Error);
        new UntilActivated(m_progress);
        m_progress = nullptr;
    }

private:
    // Null once the task ended, or when its window went first.
    QPointer<TaskbarProgress> m_progress;
};

} // namespace

void Internal::ShowProgressOnTaskbar(AsyncService::Task* task, QWidget* window)
{
    const auto entry = std::make_shared<TaskEntry>(window);
    // Each callback shows its part first: the task's own may end the service.
    task->onProgress = [entry, own = std::move(task->onProgress)](int value) {
        entry->setValue(value);
        if (own)
            own(value);
    };
    // A failed job without onError, and a cancelled one without onCancelled, end in
    // onFinished, which is therefore always there; the others only where the task has them.
    task->onFinished = [entry, task, own = std::move(task->onFinished)] {
        entry->end(task->error != nullptr);
        if (own)
            own();
    };
    if (task->onError) {
        task->onError = [entry, own = std::move(task->onError)](std::exception_ptr error) {
            entry->end(true);
            own(std::move(error));
        };
    }
    if (task->onCancelled) {
        task->onCancelled = [entry, own = std::move(task->onCancelled)] {
            entry->end(false);
            own();
        };
    }
}

} // namespace Zelvan::Util
