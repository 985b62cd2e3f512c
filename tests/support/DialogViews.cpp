/*
 * Lets GUI tests switch on conditions that Qt normally takes from its environment, and judge the
 * pixels that result. While an AccessibilityEvents object lives, Qt hands its accessibility
 * updates to record(), which fills one static list that count() searches. That list, Qt's update
 * handler and the global scale factor are process-wide, so recorders or scales that overlap in
 * time would disturb each other. For legibility, textContrast() finds the background of an image
 * area and compares its other colours with it through contrastRatio(), which works on relative
 * luminance.
 */
#include "support/DialogViews.h"

#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QRect>
#include <QTest>
#include <QWidget>

// Qt makes accessibility active only once an assistive technology connects, and scales
// screens only as its environment says at start: the suites do both as Qt's own tests do,
// through the platform's accessibility object and the scaling factor of Qt's private API.
#include <private/qguiapplication_p.h>
#include <private/qhighdpiscaling_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace ZQtUtilTest {

// Static because Qt's update handler is a plain function pointer and carries no object to store
// into.
std::vector<AccessibilityEvents::Event> AccessibilityEvents::s_events;

namespace {

QPlatformAccessibility* platformAccessibility()
{
    QPlatformIntegration* integration = QGuiApplicationPrivate::platformIntegration();
    return integration ? integration->accessibility() : nullptr;
}

} // namespace

AccessibilityEvents::AccessibilityEvents()
{
    // The list is emptied and the handler installed before activation, so events raised by the
    // activation itself are recorded too.
    s_events.clear();
    QAccessible::installUpdateHandler(&AccessibilityEvents::record);
    if (QPlatformAccessibility* accessibility = platformAccessibility())
        accessibility->setActive(true);
}

AccessibilityEvents::~AccessibilityEvents()
{
    if (QPlatformAccessibility* accessibility = platformAccessibility())
        accessibility->setActive(false);
    QAccessible::installUpdateHandler(nullptr);
    s_events.clear();
}

int AccessibilityEvents::count(const QObject* object, QAccessible::Event type) const
{
    return int(std::count_if(s_events.begin(), s_events.end(),
        [&](const Event& event) { return event.object == object && event.type == type; }));
}

void AccessibilityEvents::clear()
{
    s_events.clear();
}

void AccessibilityEvents::record(QAccessibleEvent* event)
{
    // Copies the two values because the event need not outlive this call. The object pointer is
    // only compared later, never followed, so an entry may outlast its object.
    s_events.push_back({event->object(), event->type()});
}

ScopedScreenScale::ScopedScreenScale(qreal factor)
{
    QHighDpiScaling::setGlobalFactor(factor);
}

ScopedScreenScale::~ScopedScreenScale()
{
    // Goes back to 1, not to the factor found at construction, so scales cannot be nested.
    QHighDpiScaling::setGlobalFactor(1);
}

bool showActive(QWidget& widget)
{
    // A Wayland client cannot activate its own window at will, so the widget is not even shown
    // here.
    if (QGuiApplication::platformName() == QLatin1String("wayland"))
        return false;
    widget.show();
    widget.activateWindow();
    return QTest::qWaitForWindowActive(&widget);
}

// Looks for any pixel that differs from the top left one; a platform without usable fonts leaves
// the label a single colour.
bool platformDrawsText()
{
    QLabel label(QStringLiteral("WWW"));
    label.adjustSize();
    const QImage picture = label.grab().toImage();
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (picture.pixel(x, y) != picture.pixel(0, 0))
                return true;
        }
    }
    return false;
}

QPalette darkPalette()
{
    QPalette palette(QColor(0x31, 0x36, 0x3b), QColor(0x2a, 0x2e, 0x32));
    palette.setColor(QPalette::WindowText, QColor(0xfc, 0xfc, 0xfc));
    palette.setColor(QPalette::Text, QColor(0xfc, 0xfc, 0xfc));
    palette.setColor(QPalette::ButtonText, QColor(0xfc, 0xfc, 0xfc));
    palette.setColor(QPalette::Base, QColor(0x1b, 0x1e, 0x20));
    palette.setColor(QPalette::AlternateBase, QColor(0x23, 0x26, 0x29));
    palette.setColor(QPalette::Highlight, QColor(0x3d, 0xae, 0xe9));
    palette.setColor(QPalette::HighlightedText, QColor(0xfc, 0xfc, 0xfc));
    palette.setColor(QPalette::Link, QColor(0x1d, 0x99, 0xf3));
    palette.setColor(QPalette::ToolTipBase, QColor(0x31, 0x36, 0x3b));
    palette.setColor(QPalette::ToolTipText, QColor(0xfc, 0xfc, 0xfc));
    // Must follow the calls above: setColor() without a group writes all groups and would
    // overwrite the disabled colours.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, QColor(0x6e, 0x71, 0x75));
    return palette;
}

namespace {

double relativeLuminance(const QColor& colour)
{
    // Undoes the sRGB transfer curve, since the weights below apply to linear light.
    const auto channel = [](double value) {
        return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

} // namespace

double contrastRatio(const QColor& a, const QColor& b)
{
    const double first = relativeLuminance(a);
    const double second = relativeLuminance(b);
    // Order of the arguments does not matter. Black and white give (1 + 0.05) / (0 + 0.05) = 21,
    // equal colours give 1.
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

double textContrast(const QImage& image, const QRect& area)
{
    const QRect inside = area.intersected(image.rect());
    std::unordered_map<QRgb, int> counts;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000u];
    }
    if (counts.empty())
        return 1;
    // The most frequent colour counts as background. Antialiased edges lie between it and the text
    // colour, so the highest contrast found stands for the text; anything else in the area, such
    // as a frame, would count as well.
    const QRgb background = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
        return a.second < b.second;
    })->first;
    double contrast = 1;
    for (const auto& entry : counts)
        contrast = std::max(contrast, contrastRatio(QColor(background), QColor(entry.first)));
    return contrast;
}

} // namespace ZQtUtilTest
