#include "Util/WindowPlacement.h"

#include "Util/WindowSystem_p.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace Zelvan::Util {

namespace {

QPointer<QWidget>& registeredMainWindow()
{
    static QPointer<QWidget> s_mainWindow;
    return s_mainWindow;
}

QRect primaryScreenRect()
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? primary->geometry() : QRect();
}

// For a client that is not told where its windows are (Wayland): the screen the
// compositor shows the widget's window on, else the active window's, else the primary.
QRect shownScreenRect(const QWidget* widget)
{
    for (const QWidget* candidate : {widget->window(), QApplication::activeWindow()}) {
        const QWindow* window = candidate ? candidate->windowHandle() : nullptr;
        if (window && window->isVisible() && window->screen())
            return window->screen()->geometry();
    }
    return primaryScreenRect();
}

// Makes the dialog transient for `owner` while it lives, then gives the dialog back the
// transient parent it had.
class TransientParentScope
{
public:
    TransientParentScope(QDialog* dialog, QWidget* owner)
    {
        // A window cannot belong to itself, and one without a native window can own nothing.
        if (!owner || owner == dialog || !owner->windowHandle())
            return;
        dialog->winId(); // the transient parent goes out when the window is shown
        m_dialog = dialog->windowHandle();
        m_previous = m_dialog->transientParent();
        m_dialog->setTransientParent(owner->windowHandle());
    }
    ~TransientParentScope()
    {
        if (m_dialog)
            m_dialog->setTransientParent(m_previous);
    }
    TransientParentScope(const TransientParentScope&) = delete;
    TransientParentScope& operator=(const TransientParentScope&) = delete;

private:
    QPointer<QWindow> m_dialog;
    QPointer<QWindow> m_previous;
};

} // namespace

namespace SpontaneousDialog {

void SetMainWindow(QWidget* window)
{
    registeredMainWindow() = window;
}

QWidget* GetMainWindow()
{
    if (QWidget* window = registeredMainWindow())
        return window;
    return QApplication::activeWindow();
}

QWidget* findParent()
{
    QWidget* candidate = QApplication::activeModalWidget();
    if (!candidate)
        candidate = QApplication::activeWindow();
    if (candidate && !candidate->testAttribute(Qt::WA_DeleteOnClose))
        return candidate;
    return GetMainWindow();
}

} // namespace SpontaneousDialog

QRect GetCurrentScreenRect(const QWidget* widget)
{
    if (!widget)
        return primaryScreenRect();
    if (CurrentWindowSystem() == WindowSystem::Wayland)
        return shownScreenRect(widget);
    QRect frame = widget->frameGeometry();
    if (!widget->isWindow())
        frame.moveTopLeft(widget->mapToGlobal(QPoint(0, 0)));
    const QPoint centre(qRound((frame.left() + frame.right()) * 0.5), qRound((frame.top() + frame.bottom()) * 0.5));
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen->geometry().contains(centre))
            return screen->geometry();
    }
    return primaryScreenRect();
}

int ExecDialogInCenterWindow(QDialog* dialog, QWidget* window)
{
    if (!dialog)
        return 0;
    QRect reference;
    if (window)
        reference = window->window()->geometry();
    else if (QWidget* parent = dialog->parentWidget())
        reference = parent->window()->geometry();
    else
        reference = GetCurrentScreenRect(dialog);
    const QPoint centre = reference.center();
    // The window it is centred on is the one it belongs to; where the compositor places
    // windows (Wayland), that is what centres it.
    const TransientParentScope transient(dialog, window ? window->window() : nullptr);

    // Shown first, so that its size is the final one; and shown modal, because exec()
    // cannot make a window modal once it is visible.
    const bool wasShowModal = dialog->testAttribute(Qt::WA_ShowModal);
    if (!dialog->isVisible())
        dialog->setAttribute(Qt::WA_ShowModal);
    dialog->show();
    QCoreApplication::processEvents();
    const QPoint halfSize(qRound(dialog->width() * 0.5), qRound(dialog->height() * 0.5));
    dialog->move(centre - halfSize);

    const QPointer<QDialog> guard(dialog); // exec() deletes a dialog that is deleted on close
    const int result = dialog->exec();
    if (guard)
        guard->setAttribute(Qt::WA_ShowModal, wasShowModal);
    return result;
}

QPoint GetWidgetPosOnCurrentScreenCenter(const QWidget& widget)
{
    const QSize frame = widget.frameGeometry().size();
    return GetCurrentScreenRect(widget.parentWidget()).center() - QPoint(frame.width() / 2, frame.height() / 2);
}

QRect GetGlobalWidgetRect(const QWidget& widget)
{
    const QRect local = widget.rect();
    return QRect(widget.mapToGlobal(local.topLeft()), widget.mapToGlobal(local.bottomRight()));
}

QRect GetWidgetRect(const QWidget& widget, const QRect& globalRect)
{
    return QRect(widget.mapFromGlobal(globalRect.topLeft()), widget.mapFromGlobal(globalRect.bottomRight()));
}

void ApplyQmlWindowFocusWorkaround(QWidget*, QWidget*) {}

} // namespace Zelvan::Util
