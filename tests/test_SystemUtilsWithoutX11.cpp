// The window helpers on the offscreen platform, which has no native windows: nothing
// happens and nothing breaks.
#include <Util/SystemUtils.h>

#include <QCursor>
#include <QGuiApplication>
#include <QWidget>

#include <gtest/gtest.h>

using namespace Zelvan::Util;

TEST(SystemUtilsWithoutX11, WindowHelpersHaveNoEffect)
{
    ASSERT_EQ(QGuiApplication::platformName(), "offscreen");
    QWidget widget;
    setIgnoresMouseEvents(&widget, true);
    EXPECT_NE(widget.internalWinId(), WId(0));
    EXPECT_FALSE(getIgnoresMouseEvents(&widget));

    const auto window = static_cast<unsigned int>(widget.winId());
    setIgnoresMouseEvents(window, true);
    setHasShadow(window, false);
    EXPECT_FALSE(getIgnoresMouseEvents(&widget));
}

TEST(SystemUtilsWithoutX11, TheCursorIsQtsOwn)
{
    EXPECT_TRUE(canSetCursorPosition());
    setCursorPosition(30, 40);
    EXPECT_EQ(QCursor::pos(), QPoint(30, 40));
}
