// The placement helpers on the suite's headless Weston. Its one output is 1280x1024 in
// Qt's logical pixels at the scale the sandbox gives it (scale=2: 2560x2048 device
// pixels). A Wayland client is not told where its windows are, and the positions it asks
// for are hints the compositor may ignore: the helpers go by the screen the compositor
// shows a window on.
#include <Util/ValidationInputDialog.h>
#include <Util/WindowPlacement.h>

#include "support/TestSandbox.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Zelvan::Util;
using ZQtUtilTest::execCentred;

namespace {

const QRect s_output(0, 0, 1280, 1024);

class OneOutput : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), "wayland");
        const QList<QScreen*> screens = QGuiApplication::screens();
        ASSERT_EQ(screens.size(), 1);
        ASSERT_EQ(screens[0]->geometry(), s_output) << "logical pixels, whatever the scale";
        ASSERT_EQ(screens[0]->devicePixelRatio(), std::stod(ZQtUtilTest::sandboxSetting("scale", "1")));
    }

    // A top-level window asked for at `geometry`, shown.
    static std::unique_ptr<QWidget> shownWindow(const QRect& geometry)
    {
        auto widget = std::make_unique<QWidget>();
        widget->setGeometry(geometry);
        widget->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(widget.get()));
        return widget;
    }
};

} // namespace

TEST_F(OneOutput, TheScreenIsTheOneTheWindowIsShownOn)
{
    struct Row
    {
        const char* name;
        QRect asked; // where the window asks to be
    };
    // Far off every screen too: by the X11 rule of the frame's centre these would not
    // be on the output, but the compositor shows them there.
    const Row rows[] = {
        {"at the origin", {0, 0, 400, 300}},
        {"inside the output", {300, 200, 400, 300}},
        {"far to the right and below", {5000, 4000, 400, 300}},
        {"far to the left and above", {-3000, -2000, 400, 300}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::unique_ptr<QWidget> window = shownWindow(row.asked);
        EXPECT_EQ(window->windowHandle()->screen(), QGuiApplication::primaryScreen());
        EXPECT_EQ(GetCurrentScreenRect(window.get()), s_output);
        auto* child = new QWidget(window.get());
        child->setGeometry(350, 250, 40, 40);
        EXPECT_EQ(GetCurrentScreenRect(child), s_output);
    }
    EXPECT_EQ(GetCurrentScreenRect(nullptr), s_output);
}

TEST_F(OneOutput, AWindowNotShownTakesTheActiveWindowsOrThePrimaryScreen)
{
    QWidget hidden;
    hidden.setGeometry(5000, 4000, 400, 300);
    EXPECT_EQ(GetCurrentScreenRect(&hidden), s_output) << "nothing active: the primary screen";

    const std::unique_ptr<QWidget> active = shownWindow({0, 0, 400, 300});
    // Headless Weston has no seat to give a window the keyboard: the application says
    // which is active, as the compositor's focus would.
    QApplication::setActiveWindow(active.get());
    EXPECT_EQ(GetCurrentScreenRect(&hidden), s_output);
    QApplication::setActiveWindow(nullptr);
}

TEST_F(OneOutput, AWidgetIsCentredOnItsParentsScreen)
{
    const std::unique_ptr<QWidget> top = shownWindow({5000, 4000, 600, 400});
    QWidget child(top.get());
    child.resize(301, 151);
    // The output's centre (QRect::center) is (639, 511).
    EXPECT_EQ(GetWidgetPosOnCurrentScreenCenter(child), QPoint(639 - 150, 511 - 75));

    QWidget orphan;
    orphan.resize(301, 151);
    EXPECT_EQ(GetWidgetPosOnCurrentScreenCenter(orphan), QPoint(639 - 150, 511 - 75)) << "the primary screen";
}

TEST_F(OneOutput, ADialogRunsTransientForTheWindowItIsCentredOn)
{
    const std::unique_ptr<QWidget> top = shownWindow({0, 0, 600, 400});
    auto* inner = new QWidget(top.get());
    QDialog orphan;
    orphan.resize(201, 101);

    const ZQtUtilTest::CentredDialogRun run = execCentred(&orphan, inner);
    EXPECT_EQ(run.result, 7) << "-2: the dialog did not run modal and exposed";
    EXPECT_EQ(run.transientParent, top->windowHandle());
    EXPECT_FALSE(orphan.isVisible());
    EXPECT_EQ(orphan.windowHandle()->transientParent(), nullptr) << "afterwards the dialog's own again";
}

TEST_F(OneOutput, ADialogWithAParentStaysItsParentsWithoutAWindow)
{
    const std::unique_ptr<QWidget> parent = shownWindow({0, 0, 600, 400});
    const std::unique_ptr<QWidget> other = shownWindow({0, 0, 300, 200});
    QDialog child(parent.get());
    child.resize(201, 101);

    EXPECT_EQ(execCentred(&child, nullptr).transientParent, parent->windowHandle());
    EXPECT_EQ(execCentred(&child, other.get()).transientParent, other->windowHandle()) << "the given window's";
    EXPECT_EQ(child.windowHandle()->transientParent(), parent->windowHandle());

    QDialog free;
    free.resize(201, 101);
    const ZQtUtilTest::CentredDialogRun alone = execCentred(&free, nullptr);
    EXPECT_EQ(alone.result, 7);
    EXPECT_EQ(alone.transientParent, nullptr) << "no window to belong to: the compositor places it";
}

TEST_F(OneOutput, ASpontaneousDialogBelongsToTheMainWindow)
{
    const std::unique_ptr<QWidget> main = shownWindow({0, 0, 600, 400});
    ASSERT_EQ(QApplication::activeWindow(), nullptr) << "headless Weston gives no window the keyboard";
    EXPECT_EQ(SpontaneousDialog::findParent(), nullptr);

    SpontaneousDialog::SetMainWindow(main.get());
    const auto accept = [](const QString&, QString&) { return true; };
    ValidationInputDialog dialog("Name", "Name:", "notes.txt", accept, accept);
    EXPECT_EQ(dialog.parentWidget(), main.get());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.windowHandle()->transientParent(), main->windowHandle());
    dialog.reject();
    SpontaneousDialog::SetMainWindow(nullptr);
}
