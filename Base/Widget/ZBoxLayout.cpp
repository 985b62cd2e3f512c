/*
 * Fills box layouts from a list of items or from the child widgets of the parent. Each item adds
 * itself to the layout, so the list order becomes the layout order.
 */
#include "Base/Widget/ZBoxLayout.h"

#include <QWidget>

ZBoxLayout::ZBoxLayout(Direction direction, QWidget* parent) : QBoxLayout(direction, parent) {}

ZBoxLayout::~ZBoxLayout() = default;

void ZBoxLayout::addItems(const std::initializer_list<LayoutHelpers::BoxItem>& items)
{
    for (const LayoutHelpers::BoxItem& item : items)
        item.addTo(this);
}

ZBoxLayout* ZBoxLayout::autoFill()
{
    QWidget* owner = parentWidget();
    if (!owner)
        return this;
    // The children already belong to the owner, so adding them does not reparent them and the list
    // stays unchanged while it is walked.
    for (QObject* child : owner->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        // Dialogs and other child windows are skipped; the index test lets a second call add just
        // the newcomers.
        if (widget && !widget->isWindow() && indexOf(widget) < 0)
            addWidget(widget);
    }
    return this;
}

ZVBoxLayout::ZVBoxLayout(QWidget* parent) : ZBoxLayout(TopToBottom, parent) {}

ZVBoxLayout::~ZVBoxLayout() = default;
