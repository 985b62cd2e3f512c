#pragma once

/// @file
/// A frame that is its own layout controller.

#include <Base/Widget/LayoutController.h>
#include <Base/Widget/ZelvanWidgetExport.h>

#include <QFrame>

/// A frame that hands out its own layout as a layout controller.
class ZELVANWIDGET_EXPORT ZFrame : public QFrame, public AbstractLayoutController
{
    Q_OBJECT
public:
    /// A frame child of `parent` with the window `flags`.
    ZFrame(QWidget* parent, Qt::WindowFlags flags);
    ~ZFrame() override;

    /// The frame's own layout; null before one is set.
    QLayout* getLayout() const override;
};
