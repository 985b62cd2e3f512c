#pragma once

/// @file
/// Items for filling a box layout in one call.

#include <Base/Widget/ZelvanWidgetExport.h>

class QBoxLayout;
class QWidget;

namespace LayoutHelpers {

/// What a spacer item of a box layout does.
enum class SpacerPolicy {
    Fixed = 0,     ///< a gap of a fixed number of pixels
    Expanding = 1, ///< a stretch that takes the room left over
};

/// One item of a box layout, for ZBoxLayout::addItems: a widget with its stretch factor,
/// or a spacer: Fixed with its size in pixels, Expanding with its stretch factor.
class ZELVANWIDGET_EXPORT BoxItem
{
public:
    /// A widget item with its stretch factor.
    BoxItem(QWidget* widget, int stretch);
    /// A spacer: Fixed with `value` pixels, Expanding with `value` as stretch factor.
    BoxItem(SpacerPolicy policy, int value);

    /// Appends the item to `layout`; a widget item with a null widget adds nothing.
    void addTo(QBoxLayout* layout) const;

private:
    QWidget* m_widget = nullptr;
    bool m_isSpacer = false;
    SpacerPolicy m_policy = SpacerPolicy::Fixed;
    int m_value = 0;
};

} // namespace LayoutHelpers
