/*
 * Resizes a window in height when the layout of a watched widget asks for it. The event filter
 * notices the layout request and schedules fitWindow through a zero timer; m_fitPending merges
 * requests until that call runs. fitWindow then works out the wanted height and applies it within
 * the window's limits.
 */
#include "Base/Widget/LayoutController.h"

#include <QEvent>
#include <QLayout>
#include <QTimer>
#include <QWidget>

AbstractLayoutController::~AbstractLayoutController() = default;

LayoutController::LayoutController(QWidget* widget) : QObject(widget), m_widget(widget)
{
    // Dereferences the widget, so it must not be null here; installLayoutController checks that
    // first.
    widget->installEventFilter(this);
}

LayoutController::~LayoutController() = default;

QWidget* LayoutController::widget() const
{
    return m_widget;
}

QLayout* LayoutController::getLayout() const
{
    return m_widget ? m_widget->layout() : nullptr;
}

bool LayoutController::eventFilter(QObject* watched, QEvent* event)
{
    // The layout handles the request itself; the window is fitted once that is done,
    // and several requests in one pass of the event loop fit it once.
    if (watched == m_widget && event->type() == QEvent::LayoutRequest && !m_fitPending) {
        m_fitPending = true;
        // With this object as context, the call is dropped if the controller is destroyed before
        // the timer fires.
        QTimer::singleShot(0, this, &LayoutController::fitWindow);
    }
    return false;
}

void LayoutController::fitWindow()
{
    // Cleared before the early returns below; otherwise one skipped fit, for instance of a hidden
    // window, would block later ones.
    m_fitPending = false;
    if (!m_widget)
        return;
    // The watched widget may be nested: it is its top-level window that gets resized.
    QWidget* window = m_widget->window();
    if (!window->isVisible() || window->isMaximized() || window->isFullScreen())
        return;
    // Content that wraps, such as long labels, needs a height that depends on the width, so the
    // current width is used when the layout supports that.
    const int wanted =
        window->hasHeightForWidth() ? window->heightForWidth(window->width()) : window->sizeHint().height();
    // Qt reports -1 when there is no height to suggest.
    if (wanted <= 0)
        return;
    // Clamped to the window's own limits: a wanted 80 with a minimum of 100 gives 100.
    const int height = qBound(window->minimumHeight(), wanted, window->maximumHeight());
    if (height != window->height())
        window->resize(window->width(), height);
}

LayoutController* Util::installLayoutController(QWidget* widget)
{
    if (!widget)
        return nullptr;
    // Direct children only, so that a controller belonging to a nested widget is not taken for
    // this one's.
    if (auto* existing = widget->findChild<LayoutController*>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new LayoutController(widget);
}
