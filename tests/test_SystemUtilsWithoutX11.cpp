// The window helpers where there is no X11 window (here the offscreen platform, as
// under Wayland): nothing happens and nothing breaks.
#include <Util/SystemUtils.h>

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
