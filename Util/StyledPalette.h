#pragma once

/// @file
/// Colours of the application palette as properties a style sheet can set.

#include <Util/ZQtUtilExport.h>

#include <QColor>
#include <QWidget>

namespace Zelvan::Util {

/// Two colours of the application palette as Qt properties, so that a style sheet can set
/// them ("qproperty-linksColor: #0277bd;") and scripts can read them. Holds no state:
/// every instance reads and writes the one application palette, so a change through any
/// of them reaches every widget that uses that palette: at once on Qt 5; on Qt 6, whose
/// application hands the change to existing widgets through the event loop, once that has
/// run (the application palette itself changes at once on both).
class ZQTUTIL_EXPORT StyledPalette : public QWidget
{
    Q_OBJECT
    /// QPalette::Link of the application palette: GetLinksColor, SetLinksColor.
    Q_PROPERTY(QColor linksColor READ GetLinksColor WRITE SetLinksColor)
    /// QPalette::Light of the application palette: GetPalleteLight, SetPaletteLight.
    Q_PROPERTY(QColor paletteLight READ GetPalleteLight WRITE SetPaletteLight)
public:
    StyledPalette();
    ~StyledPalette() override;

public Q_SLOTS:
    /// QPalette::Link of the application palette, current colour group.
    QColor GetLinksColor() const;
    /// Sets QPalette::Link in every colour group of the application palette.
    void SetLinksColor(const QColor& color);
    /// QPalette::Light of the application palette, current colour group.
    QColor GetPalleteLight() const;
    /// Sets QPalette::Light in every colour group, stored as its RGB equivalent.
    void SetPaletteLight(const QColor& color);
};

} // namespace Zelvan::Util
