/*
 * Pins down that StyledPalette objects act on the one application palette: a colour written
 * through a setter, a Qt property, a style sheet or a slot called by name is read back through an
 * instance or from QGuiApplication. The fixture copies the palette before a test body runs and
 * puts it back afterwards, so colours set by one test do not reach the next.
 */
#include <Util/StyledPalette.h>

#include <QApplication>
#include <QLabel>
#include <QMetaMethod>

#include <gtest/gtest.h>

using Zelvan::Util::StyledPalette;

namespace {

// Every test changes the one application palette; each starts from and leaves the same one.
class StyledPaletteTest : public ::testing::Test
{
protected:
    void TearDown() override { QApplication::setPalette(m_original); }

    const QPalette m_original = QGuiApplication::palette();
};

// The three groups are compared one by one because QPalette stores a colour for each, so a write
// that reached Active alone gives false.
bool everyGroupHas(QPalette::ColorRole role, const QColor& color)
{
    const QPalette palette = QGuiApplication::palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        if (palette.color(group, role) != color)
            return false;
    }
    return true;
}

} // namespace

TEST_F(StyledPaletteTest, LinksColorIsTheApplicationsForEveryInstanceAndWidget)
{
    StyledPalette first;
    StyledPalette second;
    QLabel label;
    const QColor color(0x12, 0x34, 0x56);
    // Without this check the later comparisons could pass on a palette that already held the
    // colour.
    ASSERT_NE(second.GetLinksColor(), color);

    EXPECT_TRUE(first.setProperty("linksColor", color));
    EXPECT_EQ(second.GetLinksColor(), color);
    EXPECT_EQ(second.property("linksColor").value<QColor>(), color);
    EXPECT_TRUE(everyGroupHas(QPalette::Link, color));
    // Qt 6 hands the change to existing widgets through the event loop.
    QCoreApplication::processEvents();
    EXPECT_EQ(label.palette().color(QPalette::Link), color) << "an existing widget follows the application";
}

TEST_F(StyledPaletteTest, PaletteLightIsStoredAsRgb)
{
    StyledPalette palette;
    const QColor hsv = QColor::fromHsv(200, 120, 180, 90);
    // QColor equality takes the colour model into account: the same colour as RGB differs.
    const QColor asRgb = QColor::fromRgba(hsv.rgba());
    ASSERT_NE(hsv, asRgb);

    palette.SetPaletteLight(hsv);
    // A fresh instance is read, so a value merely kept inside the writing object would not pass.
    const QColor stored = StyledPalette().GetPalleteLight();
    EXPECT_EQ(stored, asRgb);
    EXPECT_TRUE(everyGroupHas(QPalette::Light, stored));
    EXPECT_EQ(palette.property("paletteLight").value<QColor>(), stored);
}

TEST_F(StyledPaletteTest, AStyleSheetSetsTheColoursThroughTheProperties)
{
    StyledPalette palette;
    palette.setStyleSheet(
        "Zelvan--Util--StyledPalette { qproperty-linksColor: #0277bd; qproperty-paletteLight: #e1f5fe; }");
    // The widget is never shown, so it has to be polished by hand; polishing is when Qt applies
    // the qproperty- values.
    palette.ensurePolished();
    EXPECT_EQ(QGuiApplication::palette().color(QPalette::Link), QColor("#0277bd"));
    EXPECT_EQ(QGuiApplication::palette().color(QPalette::Light), QColor("#e1f5fe"));
}

TEST_F(StyledPaletteTest, TheOperationsAreSlotsInTheirOrder)
{
    const QMetaObject& meta = StyledPalette::staticMetaObject;
    EXPECT_STREQ(meta.className(), "Zelvan::Util::StyledPalette");
    std::vector<QByteArray> slotSignatures;
    // Starting at methodOffset() leaves out the methods inherited from the base classes.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        if (meta.method(i).methodType() == QMetaMethod::Slot)
            slotSignatures.push_back(meta.method(i).methodSignature());
    }
    EXPECT_EQ(slotSignatures,
        (std::vector<QByteArray>{
            "GetLinksColor()", "SetLinksColor(QColor)", "GetPalleteLight()", "SetPaletteLight(QColor)"}));

    StyledPalette palette;
    const QColor color(0xab, 0xcd, 0xef);
    ASSERT_TRUE(QMetaObject::invokeMethod(&palette, "SetLinksColor", Q_ARG(QColor, color)));
    QColor read;
    ASSERT_TRUE(QMetaObject::invokeMethod(&palette, "GetLinksColor", Q_RETURN_ARG(QColor, read)));
    EXPECT_EQ(read, color);
}
