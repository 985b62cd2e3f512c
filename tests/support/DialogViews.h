#pragma once

#include <QAccessible>
#include <QColor>
#include <QPalette>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

class QImage;
class QRect;
class QWidget;

// What the suites need to look at a dialog as its users do: through assistive technology,
// on a screen of more device pixels, and with a dark palette.
namespace ZQtUtilTest {

// While it lives, accessibility is active, as once an assistive technology has connected,
// and every accessibility event of the process is recorded here (instead of reaching the
// platform). One at a time.
class AccessibilityEvents
{
public:
    struct Event
    {
        QObject* object;
        QAccessible::Event type;
    };

    AccessibilityEvents();
    ~AccessibilityEvents();
    AccessibilityEvents(const AccessibilityEvents&) = delete;
    AccessibilityEvents& operator=(const AccessibilityEvents&) = delete;

    // How many events of `type` were sent for `object`.
    int count(const QObject* object, QAccessible::Event type) const;
    void clear();

private:
    static void record(QAccessibleEvent* event);
    static std::vector<Event> s_events;
};

// While it lives, every screen has `factor` device pixels per pixel (as under
// QT_SCALE_FACTOR), for the windows shown meanwhile.
class ScopedScreenScale
{
public:
    explicit ScopedScreenScale(qreal factor);
    ~ScopedScreenScale();
    ScopedScreenScale(const ScopedScreenScale&) = delete;
    ScopedScreenScale& operator=(const ScopedScreenScale&) = delete;
};

// One row of a suite's table of what a user gets: `name` says which view (Scale2_,
// Keyboard_, Accessibility_, RightToLeft_, DarkPalette_) and what; `run` checks it.
struct ViewRow
{
    const char* name;
    std::function<void()> run;
};

inline void PrintTo(const ViewRow& row, std::ostream* os)
{
    *os << row.name;
}

// The row's name as the name of its test.
inline std::string ViewRowName(const ::testing::TestParamInfo<ViewRow>& info)
{
    return info.param.name;
}

// Shows `widget` with its window active, as a user's would be; false where the platform
// makes no window active (headless Weston has no seat, and keys reach no shortcut there).
bool showActive(QWidget& widget);

// Whether the platform draws text: the offscreen platform of Qt for Windows has no fonts,
// and draws none.
bool platformDrawsText();

// A palette as a desktop in dark mode gives applications: light texts on dark grounds.
QPalette darkPalette();

// The contrast of two colours as WCAG 2 defines it, from 1 (the same) to 21 (black on white).
double contrastRatio(const QColor& a, const QColor& b);

// The contrast of the text drawn in `area` of `image` against its background: the colour
// most pixels there have is the background; the pixel that differs most from it is the
// text's own colour (its edges are blended into the background). 1 where nothing is drawn.
double textContrast(const QImage& image, const QRect& area);

} // namespace ZQtUtilTest
