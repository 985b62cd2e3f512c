/*
 * Hands out the frame's own layout through the layout controller interface.
 */
#include "Base/Widget/ZFrame.h"

ZFrame::ZFrame(QWidget* parent, Qt::WindowFlags flags) : QFrame(parent, flags) {}

ZFrame::~ZFrame() = default;

QLayout* ZFrame::getLayout() const
{
    return layout();
}
