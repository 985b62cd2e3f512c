/*
 * Tests how HoverGroup makes several widgets react to the mouse as one: an enter, leave or hover
 * event that arrives at one member is passed on to the others. Each Tile logs the events it
 * handles, so a test sends an event to one tile and compares the logs. The group records the last
 * such event of each member and doesn't send the same type again, which also keeps forwarded
 * events from circling. Later tests change the membership or delete a member, the sender or the
 * group during a delivery, and the last one moves the mouse over a real window.
 */
#include <Util/HoverGroup.h>

#include "support/QtVersions.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QHoverEvent>
#include <QPaintEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <vector>

using Zelvan::Util::HoverGroup;

namespace {

// Records the types of the enter, leave, hover, press and paint events it handles.
class Tile : public QWidget
{
public:
    using QWidget::QWidget;
    std::vector<int> events;
    // Runs after the event is logged and before QWidget handles it. It may delete other objects
    // but not its own tile, which event() still uses afterwards.
    std::function<void(QEvent*)> onEvent;

protected:
    bool event(QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Enter:
        case QEvent::Leave:
        case QEvent::HoverEnter:
        case QEvent::HoverLeave:
        case QEvent::MouseButtonPress:
        case QEvent::Paint:
            events.push_back(event->type());
            if (onEvent)
                onEvent(event);
            break;
        default:
            break;
        }
        return QWidget::event(event);
    }
};

using Events = std::vector<int>;

// sendEvent delivers before it returns, so the logs can be compared right after this call. Enter
// and hover events carry positions and need their own classes; the other types go out as a plain
// QEvent.
void send(QWidget* widget, QEvent::Type type)
{
    switch (type) {
    case QEvent::Enter: {
        QEnterEvent event(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QCoreApplication::sendEvent(widget, &event);
        break;
    }
    case QEvent::HoverEnter:
    case QEvent::HoverLeave: {
        // The temporary that owns the event lives until the end of the statement, and so until
        // sendEvent has returned.
        QCoreApplication::sendEvent(widget, ZQtUtilTest::newHoverEvent(type, QPointF(1, 1), QPointF(-1, -1)).get());
        break;
    }
    default: {
        QEvent event(type);
        QCoreApplication::sendEvent(widget, &event);
        break;
    }
    }
}

class HoverGroupTest : public ::testing::Test
{
protected:
    void join(std::initializer_list<Tile*> members)
    {
        for (Tile* tile : members)
            group.addItem(tile);
    }

    void clearEvents()
    {
        for (Tile* tile : {&a, &b, &c})
            tile->events.clear();
    }

    // Declared before the group, so the group is destroyed first, while its members still exist.
    Tile a, b, c;
    HoverGroup group;
};

struct HandledType
{
    const char* name;
    QEvent::Type type;
};

// GoogleTest finds this function by the argument's type and prints the row's name in place of its
// raw bytes.
void PrintTo(const HandledType& row, std::ostream* os)
{
    *os << row.name;
}

class HoverGroupHandledTypes : public HoverGroupTest, public ::testing::WithParamInterface<HandledType>
{
};

} // namespace

TEST_P(HoverGroupHandledTypes, ReachesEveryMemberExactlyOnce)
{
    const QEvent::Type type = GetParam().type;
    join({&a, &b, &c});
    // Sent to the middle member, so that forwarding has to work towards those added before and
    // after it. The source must not get its own event back either.
    send(&b, type);
    for (Tile* tile : {&a, &b, &c})
        EXPECT_EQ(tile->events, Events{type}) << tile->objectName().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Types, HoverGroupHandledTypes,
    ::testing::Values(HandledType{"Enter", QEvent::Enter}, HandledType{"Leave", QEvent::Leave},
        HandledType{"HoverEnter", QEvent::HoverEnter}, HandledType{"HoverLeave", QEvent::HoverLeave}),
    [](const ::testing::TestParamInfo<HandledType>& info) { return info.param.name; });

TEST_F(HoverGroupTest, TwoMembersEnterAndLeaveTogether)
{
    join({&a, &b});
    // Qt sends hover events only to widgets with this attribute, which addItem has to switch on.
    EXPECT_TRUE(a.testAttribute(Qt::WA_Hover));
    EXPECT_TRUE(b.testAttribute(Qt::WA_Hover));

    send(&a, QEvent::Enter);
    EXPECT_EQ(a.events, Events{QEvent::Enter});
    EXPECT_EQ(b.events, Events{QEvent::Enter});

    // Both hold Enter now: a second one is not forwarded, from either side.
    clearEvents();
    send(&a, QEvent::Enter);
    send(&b, QEvent::Enter);
    EXPECT_EQ(a.events, Events{QEvent::Enter});
    EXPECT_EQ(b.events, Events{QEvent::Enter});

    clearEvents();
    // Comes from the other member than the Enter did: either one can end the shared state.
    send(&b, QEvent::Leave);
    EXPECT_EQ(a.events, Events{QEvent::Leave});
    EXPECT_EQ(b.events, Events{QEvent::Leave});
}

TEST_F(HoverGroupTest, NullMembersAreIgnored)
{
    join({&a, nullptr, &b});
    group.removeItem(nullptr);
    send(&a, QEvent::Enter);
    EXPECT_EQ(a.events, Events{QEvent::Enter});
    EXPECT_EQ(b.events, Events{QEvent::Enter});
}

TEST_F(HoverGroupTest, OtherEventsPassUntouchedAndAreNotRecorded)
{
    join({&a, &b});
    send(&a, QEvent::Enter);
    clearEvents();

    // A click is a press and a release, of which Tile logs only the press.
    QTest::mouseClick(&a, Qt::LeftButton);
    QPaintEvent paint(QRect(0, 0, 10, 10));
    QCoreApplication::sendEvent(&a, &paint);
    EXPECT_EQ(a.events, (Events{QEvent::MouseButtonPress, QEvent::Paint}));
    EXPECT_EQ(b.events, Events{});

    // Had the press been recorded, this Enter would be forwarded again.
    send(&a, QEvent::Enter);
    EXPECT_EQ(b.events, Events{});
}

TEST_F(HoverGroupTest, DeletedMemberIsDroppedAndGetsNothing)
{
    auto gone = std::make_unique<Tile>();
    join({&a, gone.get(), &b});
    gone.reset();

    send(&a, QEvent::Enter);
    EXPECT_EQ(a.events, Events{QEvent::Enter});
    EXPECT_EQ(b.events, Events{QEvent::Enter});

    // Deleted by a member's own handler, once the deliveries of the walk are done.
    auto victim = std::make_unique<Tile>();
    group.addItem(victim.get());
    clearEvents();
    a.onEvent = [&](QEvent*) { victim.reset(); };
    send(&a, QEvent::Leave);
    EXPECT_EQ(victim, nullptr);
    a.onEvent = nullptr;
    // The walk must now reach a without touching the deleted victim.
    send(&b, QEvent::Enter);
    EXPECT_EQ(a.events, (Events{QEvent::Leave, QEvent::Enter}));
}

TEST_F(HoverGroupTest, RemovedMemberGetsNothingButStillForwardsItsOwnEvents)
{
    join({&a, &b, &c});
    group.removeItem(&b);
    // Leaving the group doesn't take the hover attribute back.
    EXPECT_TRUE(b.testAttribute(Qt::WA_Hover));

    send(&a, QEvent::Enter);
    EXPECT_EQ(b.events, Events{});
    EXPECT_EQ(c.events, Events{QEvent::Enter});

    clearEvents();
    // The removed tile still passes its event on, and its own log holds just the one sent here.
    send(&b, QEvent::Leave);
    EXPECT_EQ(a.events, Events{QEvent::Leave});
    EXPECT_EQ(b.events, Events{QEvent::Leave});
    EXPECT_EQ(c.events, Events{QEvent::Leave});
}

TEST_F(HoverGroupTest, MemberRemovedDuringAWalkIsNotSentTheEventAgain)
{
    join({&a, &b, &c});
    // c is reached through b's delivery (or b through c's); b's handler then takes c out
    // while an outer walk may still have it in its copy.
    b.onEvent = [&](QEvent*) { group.removeItem(&c); };
    // The event sent to b goes through the group as well, which passes it to c before b's handler
    // removes c. The walk that started at a must then neither send to c a second time nor record
    // it again.
    send(&a, QEvent::Enter);
    EXPECT_EQ(b.events, Events{QEvent::Enter});
    EXPECT_EQ(c.events, Events{QEvent::Enter});

    clearEvents();
    b.onEvent = nullptr;
    send(&a, QEvent::Leave);
    EXPECT_EQ(b.events, Events{QEvent::Leave});
    EXPECT_EQ(c.events, Events{}) << "the removed member was put back";
}

TEST_F(HoverGroupTest, AddingAgainResetsTheRecord)
{
    join({&a, &b});
    send(&a, QEvent::Enter);
    clearEvents();

    group.addItem(&b);
    // The record of a already says Enter, but the one for b was cleared by adding it again, so the
    // event goes out to b.
    send(&a, QEvent::Enter);
    EXPECT_EQ(b.events, Events{QEvent::Enter}) << "a re-added member receives the next event whatever its type";
}

TEST_F(HoverGroupTest, MemberMayDeleteTheGroup)
{
    auto owned = std::make_unique<HoverGroup>();
    owned->addItem(&a);
    owned->addItem(&b);
    owned->addItem(&c);
    b.onEvent = [&](QEvent*) { owned.reset(); };
    // Both handlers refer to the same pointer: whichever runs first deletes the group, and a
    // second reset does nothing.
    c.onEvent = b.onEvent;
    send(&a, QEvent::Enter);
    EXPECT_EQ(owned, nullptr);
    // The source still handles its own event although the group went during the forwarding.
    EXPECT_EQ(a.events, Events{QEvent::Enter});
}

TEST_F(HoverGroupTest, MemberMayDeleteTheOneTheEventCameFrom)
{
    // Qt would go on delivering the event to it after the group's filter.
    struct Case
    {
        const char* name;
        bool deleteGroupToo;
    };
    for (const Case& row : {Case{"the source", false}, Case{"the source and the group", true}}) {
        SCOPED_TRACE(row.name);
        // Hides the fixture's group, so that each row starts with a new one it can delete.
        auto group = std::make_unique<HoverGroup>();
        auto source = std::make_unique<Tile>();
        for (QWidget* member :
            {static_cast<QWidget*>(source.get()), static_cast<QWidget*>(&b), static_cast<QWidget*>(&c)})
            group->addItem(member);
        clearEvents();
        b.onEvent = [&](QEvent*) {
            source.reset();
            if (row.deleteGroupToo)
                group.reset();
        };
        send(source.get(), QEvent::Enter);
        // The handler refers to locals of this pass of the loop and must be gone before they are.
        b.onEvent = nullptr;
        EXPECT_EQ(source, nullptr);
        EXPECT_EQ(b.events, Events{QEvent::Enter});
        // Reached through b's delivery, before b's handler ran.
        EXPECT_EQ(c.events, Events{QEvent::Enter});
    }
}

TEST(HoverGroup, TheMouseCrossingTheWindowLightsTheGroup)
{
    QWidget window;
    auto* left = new Tile;
    auto* right = new Tile;
    auto* outsider = new Tile;
    for (Tile* tile : {left, right, outsider})
        tile->setFixedSize(60, 60);
    auto* layout = new QHBoxLayout(&window);
    layout->addWidget(left);
    layout->addWidget(right);
    layout->addWidget(outsider);
    // On the stack although it has a parent: being declared after the window, it is destroyed
    // first and leaves the window's list of children, so it isn't deleted twice.
    HoverGroup group(&window);
    group.addItem(left);
    group.addItem(right);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // Plain Enter has to count as well, since the outsider isn't given the hover attribute by the
    // group.
    auto hovered = [](const Tile* tile) {
        return !tile->events.empty()
            && (tile->events.back() == QEvent::Enter || tile->events.back() == QEvent::HoverEnter);
    };
    // Starts outside the group, so that the next move really enters the left tile.
    QTest::mouseMove(&window, outsider->geometry().center());
    QTest::mouseMove(&window, left->geometry().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return hovered(left); }));
    EXPECT_TRUE(hovered(right)) << "the member the mouse is not over is lit as well";

    // Leaves the group by way of the left tile; the right one has to go dark with it, though the
    // mouse was never moved onto it.
    QTest::mouseMove(&window, outsider->geometry().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return hovered(outsider); }));
    EXPECT_FALSE(hovered(left));
    EXPECT_FALSE(hovered(right));
}
