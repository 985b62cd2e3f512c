/*
 * Checks on two adjoining screens which screen a widget counts as being on, where dialogs and
 * widgets are centred, and which window a spontaneous dialog takes as its parent. The fixture
 * first asserts the screen layout, because the expected coordinates are worked out from those two
 * rectangles. Its helpers show or activate a window and wait until that has taken effect, so that
 * the placement calls see a settled state. The registered main window outlives a single test, so a
 * test that sets it either clears it again or destroys the window.
 */
#include <Util/WindowPlacement.h>

#include "support/TestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace Zelvan::Util;
using ZQtUtilTest::CentredDialogRun;
using ZQtUtilTest::execCentred;

// The suite's X server has two screens side by side: 1280x1024 on the left (primary) and
// 1024x768 on the right, top-aligned, so that below the right one lies a gap
// (x >= 1280, y >= 768) that no screen covers. No window manager runs: frames are the
// windows themselves and windows go where they are put.
namespace {

// QRect::center rounds down on these even sizes: the left screen's x runs from 0 to 1279 and its y
// from 0 to 1023, giving (639, 511); the right one's centre is (1791, 383).
const QRect s_left(0, 0, 1280, 1024);
const QRect s_right(1280, 0, 1024, 768);

class TwoScreens : public ::testing::Test
{
protected:
    // A failed ASSERT here keeps the test body from running, so a different screen layout shows up
    // as a setup failure and not as wrong positions.
    void SetUp() override
    {
        const QList<QScreen*> screens = QGuiApplication::screens();
        ASSERT_EQ(screens.size(), 2);
        ASSERT_EQ(screens[0]->geometry(), s_left);
        ASSERT_EQ(screens[1]->geometry(), s_right);
        ASSERT_EQ(QGuiApplication::primaryScreen(), screens[0]);
    }

    // A shown top-level window with the given geometry.
    static std::unique_ptr<QWidget> window(const QRect& geometry)
    {
        auto widget = std::make_unique<QWidget>();
        widget->setGeometry(geometry);
        widget->show();
        // ASSERT macros need a function returning void; this one returns the window, so a failure
        // is recorded and the caller still gets a widget.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(widget.get()));
        EXPECT_EQ(widget->frameGeometry(), geometry) << "the window is where it was put";
        return widget;
    }

    static void activate(QWidget* widget)
    {
        widget->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(widget));
    }
};

} // namespace

TEST_F(TwoScreens, TheScreenIsTheOneHoldingTheFramesCentre)
{
    struct Row
    {
        const char* name;
        QRect frame;
        QRect screen;
    };
    // The frame at x 1100 has its centre near 1300, past the border at 1280. The last one has its
    // centre near (1650, 850), below the right screen's last row 767, so no screen holds it and
    // the primary one is expected.
    const Row rows[] = {
        {"inside the left screen", {100, 100, 400, 300}, s_left},
        {"inside the right screen", {1500, 100, 400, 300}, s_right},
        {"mostly on the right", {1100, 100, 400, 300}, s_right},
        // Left edge 1080, right edge 1479: the centre 1279.5 rounds up onto the right screen.
        {"centre half a pixel left of the border", {1080, 100, 400, 300}, s_right},
        // Right edge 1478: the centre is 1279, the left screen's last column.
        {"centre on the left screen's last column", {1080, 100, 399, 300}, s_left},
        {"centre in the gap below the right screen", {1500, 800, 300, 100}, s_left},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::unique_ptr<QWidget> widget = window(row.frame);
        EXPECT_EQ(GetCurrentScreenRect(widget.get()), row.screen);
    }
    EXPECT_EQ(GetCurrentScreenRect(nullptr), s_left);
}

TEST_F(TwoScreens, AChildWidgetIsPlacedByItsGlobalPosition)
{
    // The window's centre (1150) is on the left screen, its child's (1350) on the right.
    const std::unique_ptr<QWidget> top = window({900, 100, 500, 300});
    auto* child = new QWidget(top.get());
    // Local x 400 plus the window's 900 puts the child at global x 1300 to 1399.
    child->setGeometry(400, 0, 100, 100);
    // A child added to a window already shown stays hidden until it is shown itself.
    child->show();
    EXPECT_EQ(GetCurrentScreenRect(top.get()), s_left);
    EXPECT_EQ(GetCurrentScreenRect(child), s_right);
}

namespace {

// Odd sizes, so that halving them rounds: 201 x 101 gives 101 x 51.
std::unique_ptr<QDialog> dialog(QWidget* parent = nullptr)
{
    auto made = std::make_unique<QDialog>(parent);
    made->setFixedSize(201, 101);
    return made;
}

} // namespace

TEST_F(TwoScreens, ADialogIsCentredOnTheGivenWindowsTopLevelWindow)
{
    // A window on the right screen; its centre (QRect::center) is (1699, 399).
    const std::unique_ptr<QWidget> top = window({1400, 200, 600, 400});
    // Centring on this widget itself would aim at (1434, 234); the expected position below comes
    // from the top-level window around it.
    auto* inner = new QWidget(top.get());
    inner->setGeometry(10, 10, 50, 50);
    const std::unique_ptr<QDialog> shown = dialog();

    const CentredDialogRun run = execCentred(shown.get(), inner);
    EXPECT_EQ(run.result, 7) << "-2: the dialog did not run modal";
    EXPECT_FALSE(shown->testAttribute(Qt::WA_ShowModal)) << "modality is the caller's again afterwards";
    // This is (1598, 348): the window's centre less half the dialog's size, with both halves
    // rounded up.
    EXPECT_EQ(run.position, QPoint(1699 - 101, 399 - 51));
    EXPECT_EQ(run.transientParent, top->windowHandle()) << "it belonged to the window while it ran";
    EXPECT_EQ(shown->windowHandle()->transientParent(), nullptr) << "and is its own again";
}

TEST_F(TwoScreens, WithoutAWindowADialogIsCentredOnItsParentsWindowOrItsScreen)
{
    const std::unique_ptr<QWidget> top = window({100, 100, 600, 400}); // centre (399, 299)
    auto* inner = new QWidget(top.get());
    // The dialog has a Qt parent as well as a unique_ptr. Declared after the window, it is
    // destroyed first and leaves its parent's child list, so it is deleted once.
    const std::unique_ptr<QDialog> child = dialog(inner);
    EXPECT_EQ(execCentred(child.get(), nullptr).position, QPoint(399 - 101, 299 - 51));

    // Without a parent: the screen it is on, here the right one (centre (1791, 383)).
    const std::unique_ptr<QDialog> orphan = dialog();
    // x 2000 lies on the right screen, so the dialog must end up at (1690, 332) and not around the
    // primary screen's centre.
    orphan->move(2000, 300);
    EXPECT_EQ(execCentred(orphan.get(), nullptr).position, QPoint(1791 - 101, 383 - 51));

    // A null dialog is accepted: nothing runs and the result is 0.
    EXPECT_EQ(ExecDialogInCenterWindow(nullptr, top.get()), 0);
}

TEST_F(TwoScreens, AWidgetIsCentredOnItsParentsScreen)
{
    const std::unique_ptr<QWidget> top = window({1400, 200, 600, 400});
    // A child on the stack must be declared after its parent; otherwise the parent would be
    // destroyed first and delete it.
    QWidget child(top.get());
    child.resize(301, 151);
    // Here the halves round down, 301 to 150 and 151 to 75, which gives (1641, 308).
    EXPECT_EQ(GetWidgetPosOnCurrentScreenCenter(child), QPoint(1791 - 150, 383 - 75));

    QWidget orphan;
    orphan.resize(301, 151);
    // This position is on the right screen, yet without a parent it does not count: the result is
    // (489, 436) on the primary screen.
    orphan.move(1500, 100);
    EXPECT_EQ(GetWidgetPosOnCurrentScreenCenter(orphan), QPoint(639 - 150, 511 - 75)) << "the primary screen";
}

TEST_F(TwoScreens, WidgetRectanglesConvertBetweenLocalAndGlobal)
{
    const std::unique_ptr<QWidget> top = window({1400, 200, 600, 400});
    auto* child = new QWidget(top.get());
    child->setGeometry(30, 40, 100, 50);

    EXPECT_EQ(GetGlobalWidgetRect(*child), QRect(1430, 240, 100, 50));
    EXPECT_EQ(GetGlobalWidgetRect(*top), QRect(1400, 200, 600, 400));
    EXPECT_EQ(GetWidgetRect(*child, GetGlobalWidgetRect(*child)), child->rect());
    // Global to local subtracts the child's global origin (1430, 240): 1400 - 1430 is -30 and 200
    // - 240 is -40. The size stays as it is.
    EXPECT_EQ(GetWidgetRect(*child, QRect(1400, 200, 10, 10)), QRect(-30, -40, 10, 10));
}

// Holds only if earlier tests in the same process left no main window registered.
TEST_F(TwoScreens, NothingActiveAndNothingRegisteredGivesNoParent)
{
    EXPECT_EQ(QApplication::activeWindow(), nullptr);
    EXPECT_EQ(SpontaneousDialog::GetMainWindow(), nullptr);
    EXPECT_EQ(SpontaneousDialog::findParent(), nullptr);
}

TEST_F(TwoScreens, TheActiveWindowIsTheParentBeforeTheMainWindow)
{
    const std::unique_ptr<QWidget> main = window({100, 100, 300, 200});
    const std::unique_ptr<QWidget> other = window({500, 100, 300, 200});
    SpontaneousDialog::SetMainWindow(main.get());
    activate(other.get());
    // The two lookups rank differently: findParent prefers the active window, while GetMainWindow
    // prefers the registered one and falls back on the active one.
    EXPECT_EQ(SpontaneousDialog::findParent(), other.get());
    EXPECT_EQ(SpontaneousDialog::GetMainWindow(), main.get());
    SpontaneousDialog::SetMainWindow(nullptr);
    EXPECT_EQ(SpontaneousDialog::GetMainWindow(), other.get()) << "unregistered, the active window";
}

TEST_F(TwoScreens, AnActiveModalDialogIsTheParent)
{
    const std::unique_ptr<QWidget> main = window({100, 100, 300, 200});
    activate(main.get());
    QDialog modal(main.get());
    // Modality has to be set before showing, since Qt ignores a change on a visible window until
    // it is shown again.
    modal.setModal(true);
    modal.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&modal));
    ASSERT_EQ(QApplication::activeModalWidget(), &modal);
    EXPECT_EQ(SpontaneousDialog::findParent(), &modal);

    // A modal dialog that deletes itself on close is no parent: the registered main window is.
    modal.setAttribute(Qt::WA_DeleteOnClose);
    SpontaneousDialog::SetMainWindow(main.get());
    EXPECT_EQ(SpontaneousDialog::findParent(), main.get());
    // With this attribute set, closing deletes the widget, which must not happen to an object on
    // the stack.
    modal.setAttribute(Qt::WA_DeleteOnClose, false);
    SpontaneousDialog::SetMainWindow(nullptr);
}

TEST_F(TwoScreens, AWindowThatDeletesItselfOnCloseGivesWayToTheMainWindow)
{
    const std::unique_ptr<QWidget> main = window({100, 100, 300, 200});
    const std::unique_ptr<QWidget> transient = window({500, 100, 300, 200});
    transient->setAttribute(Qt::WA_DeleteOnClose);
    activate(transient.get());

    EXPECT_EQ(SpontaneousDialog::findParent(), transient.get()) << "nothing registered: the active window after all";
    SpontaneousDialog::SetMainWindow(main.get());
    EXPECT_EQ(SpontaneousDialog::findParent(), main.get());
    SpontaneousDialog::SetMainWindow(nullptr);
    // The unique_ptr owns this window, so Qt must not delete it on close as well.
    transient->setAttribute(Qt::WA_DeleteOnClose, false);
}

TEST_F(TwoScreens, ADestroyedMainWindowIsForgotten)
{
    auto main = window({100, 100, 300, 200});
    SpontaneousDialog::SetMainWindow(main.get());
    EXPECT_EQ(SpontaneousDialog::GetMainWindow(), main.get());
    // Destruction alone has to clear the registration; a stale pointer would be returned by the
    // next call.
    main.reset();
    EXPECT_EQ(SpontaneousDialog::GetMainWindow(), nullptr);

    const std::unique_ptr<QWidget> active = window({500, 100, 300, 200});
    activate(active.get());
    EXPECT_EQ(SpontaneousDialog::GetMainWindow(), active.get());
    EXPECT_EQ(SpontaneousDialog::findParent(), active.get());
}

// Needs no particular screens, so it does without the fixture. Null arguments must be accepted
// too.
TEST(WindowPlacement, TheQmlFocusWorkaroundChangesNothing)
{
    QWidget window;
    QWidget focus(&window);
    const Qt::WindowFlags flags = window.windowFlags();
    ApplyQmlWindowFocusWorkaround(&window, &focus);
    ApplyQmlWindowFocusWorkaround(nullptr, nullptr);
    EXPECT_EQ(window.windowFlags(), flags);
    EXPECT_FALSE(window.isVisible());
}
