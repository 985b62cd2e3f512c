/*
 * Describes one entry of a box layout as a small value that is turned into a widget, a stretch or
 * a gap when addTo runs. m_value is a stretch factor for widgets and expanding spacers, and a
 * number of pixels for fixed ones.
 */
#include "Base/Widget/LayoutHelpers.h"

#include <QBoxLayout>

namespace LayoutHelpers {

BoxItem::BoxItem(QWidget* widget, int stretch) : m_widget(widget), m_value(stretch) {}

BoxItem::BoxItem(SpacerPolicy policy, int value) : m_isSpacer(true), m_policy(policy), m_value(value) {}

void BoxItem::addTo(QBoxLayout* layout) const
{
    if (!m_isSpacer) {
        if (m_widget)
            layout->addWidget(m_widget, m_value);
        return;
    }
    if (m_policy == SpacerPolicy::Expanding)
        layout->addStretch(m_value);
    else
        layout->addSpacing(m_value);
}

} // namespace LayoutHelpers
