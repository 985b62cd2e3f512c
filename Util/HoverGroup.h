#pragma once

/// @file
/// Widgets that react to the mouse as one.

#include <Util/ZQtUtilExport.h>

#include <QObject>
#include <QWidget>

namespace Zelvan::Util {

/// Widgets that react to the mouse as one: an Enter, Leave, HoverEnter or HoverLeave event
/// of any member is delivered to every other member as well. It works only through an event
/// filter on the members, which keep their own event handling; the group never owns them.
/// A member's handler may add, remove or delete members (the one the event came from
/// included: it is then not given the event) or delete the group.
class ZQTUTIL_EXPORT HoverGroup : public QObject
{
public:
    /// An empty group, owned by `parent` when it is not null.
    explicit HoverGroup(QWidget* parent = nullptr);
    ~HoverGroup() override;

    /// Makes `widget` a member (again: a member's record is reset, so it receives the next
    /// forwarded event whatever its type), turns on its Qt::WA_Hover and installs the group
    /// as its event filter. Null is ignored.
    void addItem(QWidget* widget);
    /// `widget` no longer receives the group's events. Its WA_Hover and the filter stay, so
    /// its own enter, leave and hover events still reach the other members.
    void removeItem(QWidget* widget);

protected:
    /// Lets every event through.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Owned, deleted by the destructor. A plain pointer: a standard-library member of an
    // exported class has no DLL interface (MSVC's warning C4251).
    struct Members;
    Members* const m_members;
};

} // namespace Zelvan::Util
