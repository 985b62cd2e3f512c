#pragma once

#include <Base/Widget/LayoutController.h>
#include <Base/Widget/ZelvanWidgetExport.h>

#include <QFrame>

// A frame that hands out its own layout as a layout controller.
class ZELVANWIDGET_EXPORT ZFrame : public QFrame, public AbstractLayoutController
{
    Q_OBJECT
public:
    ZFrame(QWidget* parent, Qt::WindowFlags flags);
    ~ZFrame() override;

    QLayout* getLayout() const override;
};
