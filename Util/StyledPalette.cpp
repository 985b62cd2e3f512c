/*
 * Reads and writes two colours of the application palette, with both setters going through one
 * helper and nothing stored in the widget.
 */
#include "Util/StyledPalette.h"

#include <QApplication>
#include <QPalette>

namespace Zelvan::Util {

namespace {

void setApplicationColor(QPalette::ColorRole role, const QColor& color)
{
    // Changes a copy and sets it back whole, so the other roles keep their brushes; setBrush
    // without a group argument covers all colour groups.
    QPalette palette = QGuiApplication::palette();
    palette.setBrush(role, QBrush(color));
    QApplication::setPalette(palette);
}

} // namespace

StyledPalette::StyledPalette() = default;

StyledPalette::~StyledPalette() = default;

QColor StyledPalette::GetLinksColor() const
{
    return QGuiApplication::palette().color(QPalette::Link);
}

void StyledPalette::SetLinksColor(const QColor& color)
{
    setApplicationColor(QPalette::Link, color);
}

QColor StyledPalette::GetPalleteLight() const
{
    return QGuiApplication::palette().brush(QPalette::Light).color();
}

void StyledPalette::SetPaletteLight(const QColor& color)
{
    setApplicationColor(QPalette::Light, QColor(color.red(), color.green(), color.blue(), color.alpha()));
}

} // namespace Zelvan::Util
