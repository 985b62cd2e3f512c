#include "Util/HoverGroup.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

#include <map>
#include <utility>
#include <vector>

namespace Zelvan::Util {

namespace {

bool isHandled(QEvent::Type type)
{
    return type == QEvent::Enter || type == QEvent::Leave || type == QEvent::HoverEnter || type == QEvent::HoverLeave;
}

} // namespace

struct HoverGroup::Members
{
    struct Member
    {
        QPointer<QWidget> widget;
        // The QEvent::Type last handled for this member; 0 right after addItem. A member
        // that already holds the type of an event is not sent it again, which ends the
        // nested deliveries.
        int eventType;
    };

    // By the member's address, which is never dereferenced: the guard says whether the
    // widget still exists, and a gone member is dropped at the next handled event.
    std::map<const QWidget*, Member> byAddress;
};

HoverGroup::HoverGroup(QWidget* parent) : QObject(parent), m_members(new Members) {}

HoverGroup::~HoverGroup()
{
    delete m_members;
}

void HoverGroup::addItem(QWidget* widget)
{
    if (!widget)
        return;
    m_members->byAddress[widget] = Members::Member{widget, 0};
    widget->setAttribute(Qt::WA_Hover);
    widget->installEventFilter(this);
}

void HoverGroup::removeItem(QWidget* widget)
{
    m_members->byAddress.erase(widget);
}

bool HoverGroup::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (!isHandled(type))
        return QObject::eventFilter(watched, event);

    // The member the event came from is marked first: a nested walk started by a member
    // before it in the map would otherwise send the event back to it a second time.
    const auto source = m_members->byAddress.find(qobject_cast<QWidget*>(watched));
    if (source != m_members->byAddress.end() && source->second.widget)
        source->second.eventType = type;

    // Each delivery below runs this filter again, for that member; the nested walks may
    // drop or remove members, so this walk goes over a copy and looks each one up again.
    std::vector<std::pair<const QWidget*, QPointer<QWidget>>> members;
    members.reserve(m_members->byAddress.size());
    for (const auto& [address, member] : m_members->byAddress)
        members.emplace_back(address, member.widget);

    const QPointer<HoverGroup> self(this);
    const QPointer<QObject> target(watched);
    for (const auto& [address, widget] : members) {
        const auto found = m_members->byAddress.find(address);
        // Removed during a nested delivery (it gets nothing more), or replaced by a
        // widget added since.
        if (found == m_members->byAddress.end() || found->second.widget != widget)
            continue;
        Members::Member& member = found->second;
        if (!member.widget) {
            m_members->byAddress.erase(found);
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
