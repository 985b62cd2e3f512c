/*
 * Tests the layout and styling helpers on live widgets: a controller that fits a window to its
 * content, helpers for spacers and style hints, a box layout filled from a list or from child
 * widgets, and a frame that hands out its layout. The controller tests change the content and then
 * let the event loop run before they look at the window's size. The styling tests compare sizes
 * that come from a style sheet directly after the call.
 */
#include <Base/Widget/LayoutController.h>
#include <Base/Widget/StyleHelpers.h>
#include <Base/Widget/ZBoxLayout.h>
#include <Base/Widget/ZFrame.h>

#include <QDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QSpacerItem>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

using LayoutHelpers::BoxItem;
using LayoutHelpers::SpacerPolicy;

TEST(LayoutController, OnePerWidgetAndNoneForNull)
{
    QWidget widget;
    LayoutController* first = Util::installLayoutController(&widget);
    ASSERT_NE(first, nullptr);
    // Installing again returns the controller already there, so a widget does not collect several
    // that would each react.
    EXPECT_EQ(Util::installLayoutController(&widget), first);
    EXPECT_EQ(first->parent(), &widget);
    EXPECT_EQ(first->widget(), &widget);
    EXPECT_EQ(Util::installLayoutController(nullptr), nullptr);

    // The controller is installed before the layout exists and must still find it later, so the
    // order of the two does not matter.
    EXPECT_EQ(first->getLayout(), nullptr);
    auto* layout = new QVBoxLayout(&widget);
    EXPECT_EQ(first->getLayout(), layout);
}

namespace {

// A window holding a panel of two tall labels.
struct TallWindow
{
    // Must stay the first member, because the initialiser of panel uses it as the parent. It owns
    // the panel and through it the labels, so no destructor is needed.
    QWidget window;
    QWidget* panel = new QWidget(&window);
    QLabel* top = new QLabel("top", panel);
    QLabel* bottom = new QLabel("bottom", panel);

    TallWindow()
    {
        (new QVBoxLayout(&window))->addWidget(panel);
        auto* layout = new QVBoxLayout(panel);
        // Fixed heights make sure that the content needs less room once a label is hidden or made
        // shorter.
        top->setFixedHeight(120);
        bottom->setFixedHeight(120);
        layout->addWidget(top);
        layout->addWidget(bottom);
    }
};

} // namespace

TEST(LayoutController, ShrinksTheWindowWhenContentIsHidden)
{
    TallWindow tall;
    // The controller sits on the panel, not on the window, so it has to reach the window around
    // it.
    Util::installLayoutController(tall.panel);
    tall.window.resize(300, 400);
    tall.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tall.window));
    // Lets pending layout work finish so that fullHeight is a settled value.
    QTest::qWait(10);
    const int fullHeight = tall.window.height();

    tall.bottom->hide();
    tall.top->setFixedHeight(60);
    EXPECT_TRUE(QTest::qWaitFor([&] { return tall.window.height() < fullHeight; }));
    // Shrinking a little is not enough; the window has to end at the height its layout asks for.
    EXPECT_EQ(tall.window.height(), tall.window.sizeHint().height());
    EXPECT_EQ(tall.window.width(), 300) << "the width stays the user's";
}

TEST(LayoutController, LeavesHiddenWindowsAlone)
{
    TallWindow tall;
    Util::installLayoutController(&tall.window);
    tall.window.resize(300, 500);
    tall.bottom->hide();
    // Gives a delayed resize the chance to happen. Without the wait the comparison would prove
    // little.
    QTest::qWait(20);
    EXPECT_EQ(tall.window.size(), QSize(300, 500));
}

namespace {

// Runs an action at the first resize of the object it watches.
class OnResize : public QObject
{
public:
    explicit OnResize(std::function<void()> action) : m_action(std::move(action)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Taken before the action runs, since the action may delete the watched object, and the
        // pointer then turns null.
        const QPointer<QObject> alive(watched);
        // The exchange empties m_action before the call, so a resize caused by the action cannot
        // start it again. The temporary it returns keeps the function alive while it runs.
        if (event->type() == QEvent::Resize && m_action)
            std::exchange(m_action, nullptr)();
        // An object the action destroyed must not be given the event.
        return !alive;
    }

private:
    std::function<void()> m_action;
};

} // namespace

TEST(LayoutController, TheWatchedWidgetMayGoOrChangeAgainWhileTheWindowIsFitted)
{
    // Under AddressSanitizer, touching the controller after its widget (and it with it) went
    // would be a use after free. (The window itself cannot go there: a widget does not
    // survive being deleted while it is resized.)
    for (const bool destroy : {true, false}) {
        SCOPED_TRACE(destroy ? "the watched widget destroyed" : "changed again");
        auto* tall = new TallWindow;
        // Watches the controller without owning it and turns null when it is destroyed.
        const QPointer<LayoutController> controller = Util::installLayoutController(tall->panel);
        tall->window.resize(300, 400);
        tall->window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tall->window));
        QTest::qWait(10);
        // Runs inside the resize that follows from hiding the bottom label, so the change or the
        // deletion happens while the controller is still fitting the window.
        OnResize watcher([&] {
            if (destroy)
                delete tall->panel;
            else
                tall->top->setFixedHeight(30);
        });
        // Installed only once the window has settled, otherwise a resize from showing it could use
        // up the single action.
        tall->window.installEventFilter(&watcher);
        tall->bottom->hide();
        QTest::qWait(50);
        // The controller is a child of the panel, so it goes exactly when the panel does.
        EXPECT_EQ(controller.isNull(), destroy);
        if (!destroy) {
            // The change made during the fitting must lead to another one and not get lost because
            // the first was still under way.
            EXPECT_TRUE(QTest::qWaitFor([&] { return tall->window.height() == tall->window.sizeHint().height(); }));
        }
        delete tall;
    }
}

TEST(StyleHelpers, SpacerIsANamedChildFrame)
{
    QWidget parent;
    QFrame* spacer = Util::createSpacer(&parent, "widthSpacer");
    ASSERT_NE(spacer, nullptr);
    EXPECT_EQ(spacer->parent(), &parent);
    EXPECT_EQ(spacer->objectName(), "widthSpacer");
    EXPECT_TRUE(spacer->testAttribute(Qt::WA_TransparentForMouseEvents));
    // A height of 0 lets the frame hold a width, here 250, without taking up vertical room.
    spacer->setFixedSize(250, 0);
    EXPECT_EQ(spacer->width(), 250);
    EXPECT_EQ(Util::createSpacer(nullptr, "orphan"), nullptr);
}

TEST(StyleHelpers, StyleHintTakesEffectAtOnce)
{
    QWidget window;
    window.setStyleSheet(R"(QLabel[styleHint="error"] { min-height: 77px; })");
    auto* label = new QLabel("text", &window);
    window.ensurePolished();
    label->ensurePolished();
    // Shows that the rule does not match yet, so the 77 below can only come from the new hint.
    ASSERT_NE(label->minimumHeight(), 77);

    Util::applyStyleHint(label, "error");
    EXPECT_EQ(label->property("styleHint").toString(), "error");
    EXPECT_EQ(label->minimumHeight(), 77);

    Util::applyStyleHint(nullptr, "error");
}

TEST(StyleHelpers, RepolishAppliesRenamedSelectors)
{
    QWidget window;
    window.setStyleSheet("#renamed { min-width: 55px; }");
    auto* label = new QLabel("text", &window);
    label->ensurePolished();
    ASSERT_NE(label->minimumWidth(), 55);

    // The new name alone does not make Qt match the style sheet again; that takes the repolish on
    // the next line.
    label->setObjectName("renamed");
    Util::repolishWidget(label);
    EXPECT_EQ(label->minimumWidth(), 55);

    Util::repolishWidget(nullptr);
}

TEST(ZBoxLayout, AddsItemsInListOrder)
{
    QWidget frame;
    auto* layout = new ZVBoxLayout(&frame);
    EXPECT_EQ(frame.layout(), layout);
    EXPECT_EQ(layout->direction(), QBoxLayout::TopToBottom);

    auto* label = new QLabel(&frame);
    auto* edit = new QLabel(&frame);
    // The second value is the stretch of a widget but the size of a spacer. The entry with the
    // null widget is skipped, so five entries give four items without a gap.
    layout->addItems({BoxItem(label, 0), BoxItem(SpacerPolicy::Fixed, 12), BoxItem(edit, 2), BoxItem(nullptr, 0),
        BoxItem(SpacerPolicy::Expanding, 0)});

    ASSERT_EQ(layout->count(), 4);
    EXPECT_EQ(layout->itemAt(0)->widget(), label);
    ASSERT_NE(layout->itemAt(1)->spacerItem(), nullptr);
    EXPECT_EQ(layout->itemAt(1)->sizeHint().height(), 12);
    // A fixed spacer grows in no direction, unlike the expanding one at the end.
    EXPECT_EQ(layout->itemAt(1)->expandingDirections(), Qt::Orientations());
    EXPECT_EQ(layout->itemAt(2)->widget(), edit);
    EXPECT_EQ(layout->stretch(2), 2);
    ASSERT_NE(layout->itemAt(3)->spacerItem(), nullptr);
    EXPECT_TRUE(layout->itemAt(3)->expandingDirections() & Qt::Vertical);
}

TEST(ZBoxLayout, AutoFillTakesChildWidgetsInCreationOrder)
{
    QDialog dialog;
    auto* content = new ZFrame(&dialog, Qt::WindowFlags());
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
    // Qt::Window makes this child a top-level window of its own, so autoFill() has to leave it out
    // of the dialog's layout.
    auto* window = new QWidget(&dialog, Qt::Window);
    auto* layout = new ZVBoxLayout(&dialog);

    EXPECT_EQ(layout->autoFill(), layout);
    ASSERT_EQ(layout->count(), 2);
    EXPECT_EQ(layout->itemAt(0)->widget(), content);
    EXPECT_EQ(layout->itemAt(1)->widget(), buttons);
    EXPECT_EQ(layout->indexOf(window), -1);

    layout->autoFill();
    EXPECT_EQ(layout->count(), 2) << "widgets already placed are not added again";
}

TEST(ZFrame, HandsOutItsLayout)
{
    QWidget parent;
    // Declared after its parent and so destroyed first; otherwise the parent would try to delete a
    // frame that lives on the stack.
    ZFrame frame(&parent, Qt::WindowFlags());
    EXPECT_EQ(frame.parentWidget(), &parent);
    // Goes through the interface, which has to give null until a layout is set and then that
    // layout.
    AbstractLayoutController& controller = frame;
    EXPECT_EQ(controller.getLayout(), nullptr);
    auto* layout = new ZVBoxLayout(&frame);
    EXPECT_EQ(controller.getLayout(), layout);
}
