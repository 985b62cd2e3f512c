#include "Util/HoverGroup.h"

#include <QCoreApplication>
#include <QEvent>

#include <utility>
#include <vector>

namespace Zelvan::Util {

namespace {

bool isHandled(QEvent::Type type)
{
    return type == QEvent::Enter || type == QEvent::Leave || type == QEvent::HoverEnter || type == QEvent::HoverLeave;
}

} // namespace

HoverGroup::HoverGroup(QWidget* parent) : QObject(parent) {}

HoverGroup::~HoverGroup() = default;

void HoverGroup::addItem(QWidget* widget)
{
    if (!widget)
        return;
    m_items[widget] = Member{widget, 0};
    widget->setAttribute(Qt::WA_Hover);
    widget->installEventFilter(this);
}

void HoverGroup::removeItem(QWidget* widget)
{
    m_items.erase(widget);
}

bool HoverGroup::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (!isHandled(type))
        return QObject::eventFilter(watched, event);

    // The member the event came from is marked first: a nested walk started by a member
    // before it in the map would otherwise send the event back to it a second time.
    const auto source = m_items.find(qobject_cast<QWidget*>(watched));
    if (source != m_items.end() && source->second.widget)
        source->second.eventType = type;

    // Each delivery below runs this filter again, for that member; the nested walks may
    // drop or remove members, so this walk goes over a copy and looks each one up again.
    std::vector<std::pair<const QWidget*, QPointer<QWidget>>> members;
    members.reserve(m_items.size());
    for (const auto& [address, member] : m_items)
        members.emplace_back(address, member.widget);

    const QPointer<HoverGroup> self(this);
    const QPointer<QObject> target(watched);
    for (const auto& [address, widget] : members) {
        const auto found = m_items.find(address);
        // Removed during a nested delivery (it gets nothing more), or replaced by a
        // widget added since.
        if (found == m_items.end() || found->second.widget != widget)
            continue;
        Member& member = found->second;
        if (!member.widget) {
            m_items.erase(found);
        } else if (member.widget.data() != watched && member.eventType != type) {
            // Stored before the delivery, so the nested walk skips this member.
            member.eventType = type;
            QCoreApplication::sendEvent(member.widget.data(), event);
            // A member's handler may have deleted the group, or the widget the event is
            // for, which must then not be given it: the event counts as handled.
            if (!self || !target)
                return !target;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace Zelvan::Util
