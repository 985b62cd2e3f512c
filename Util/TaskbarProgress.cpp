#include "Util/TaskbarProgress.h"

#include "Util/Platforms/TaskbarProgressBackend_p.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>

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

class TaskbarProgress::Impl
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

} // namespace Zelvan::Util
