#pragma once

/// @file
/// Layout controllers: keeping a window fitted to its content.

#include <Base/Widget/ZelvanWidgetExport.h>

#include <QObject>
#include <QPointer>

class QLayout;
class QWidget;

/// Something that owns or drives a layout.
class ZELVANWIDGET_EXPORT AbstractLayoutController
{
public:
    virtual ~AbstractLayoutController();
    /// The layout owned or driven; null when there is none.
    virtual QLayout* getLayout() const = 0;
};

/// Keeps the window that holds a widget fitted to the widget's content: whenever the
/// widget's layout changes (children shown, hidden, added, resized), the window's height
/// follows its layout on the next pass of the event loop, so the window shrinks as well
/// as grows. Its width is the user's. Hidden, maximised and full-screen windows are left
/// alone. Lives as a child of its widget.
class ZELVANWIDGET_EXPORT LayoutController : public QObject, public AbstractLayoutController
{
    Q_OBJECT
public:
    /// Watches `widget` and becomes its child. Use Util::installLayoutController, which
    /// makes one controller per widget.
    explicit LayoutController(QWidget* widget);
    ~LayoutController() override;

    /// The watched widget; null once it is gone.
    QWidget* widget() const;
    /// The watched widget's layout; null without widget or layout.
    QLayout* getLayout() const override;

protected:
    /// Schedules the fitting on layout changes of the watched widget; lets every event through.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitWindow();

    QPointer<QWidget> m_widget;
    bool m_fitPending = false;
};

namespace Util {

/// The layout controller of `widget`, created on the first call; null for a null widget.
ZELVANWIDGET_EXPORT LayoutController* installLayoutController(QWidget* widget);

} // namespace Util
