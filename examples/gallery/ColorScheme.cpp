/*
 * Decides between the light and the dark look and supplies the palette and style sheet for it. A
 * palette counts as dark when its window text is lighter than its window. The application asks
 * desktopPrefersDark once its palette is set, then passes the answer to galleryStyleSheet.
 */
#include "ColorScheme.h"

#include <QFile>

bool isDarkPalette(const QPalette& palette)
{
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

bool desktopPrefersDark(const QPalette& palette)
{
    return isDarkPalette(palette) || systemAppsThemeIsDark();
}

QPalette darkDesktopPalette()
{
    const QColor text(0xfc, 0xfc, 0xfc);
    QPalette palette(QColor(0x31, 0x36, 0x3b), QColor(0x2a, 0x2e, 0x32));
    for (const QPalette::ColorRole role :
        {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::HighlightedText, QPalette::ToolTipText})
        palette.setColor(role, text);
    palette.setColor(QPalette::Base, QColor(0x1b, 0x1e, 0x20));
    palette.setColor(QPalette::AlternateBase, QColor(0x23, 0x26, 0x29));
    palette.setColor(QPalette::ToolTipBase, QColor(0x31, 0x36, 0x3b));
    palette.setColor(QPalette::Highlight, QColor(0x3d, 0xae, 0xe9));
    palette.setColor(QPalette::Link, QColor(0x81, 0xd4, 0xfa));
    // This has to come after the loop above, which sets the same roles for every colour group and
    // would overwrite the disabled greys.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, QColor(0xa0, 0xa4, 0xa8));
    return palette;
}

QString galleryStyleSheet(bool dark)
{
    QString sheet;
    for (const char* name : {":/gallery.qss", ":/gallery-dark.qss"}) {
        QFile file(QString::fromLatin1(name));
        if (file.open(QIODevice::ReadOnly))
            sheet += QString::fromUtf8(file.readAll()) + '\n';
        // The light look ends after the first sheet.
        if (!dark)
            break;
    }
    return sheet;
}
