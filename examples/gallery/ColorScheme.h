#pragma once

#include <QPalette>
#include <QString>

// The showcase's two looks. The light one is its style sheet, :/gallery.qss; the dark one
// adds the rules of :/gallery-dark.qss after it, which give the same object names and
// style properties dark grounds and light texts, and the links, through the library's
// StyledPalette, a colour that reads on them.

// Whether `palette` draws light texts on dark grounds.
bool isDarkPalette(const QPalette& palette);

// Whether the desktop asks applications for dark: the palette Qt's platform theme handed
// over (`palette`) is dark, which is how KDE Plasma, GNOME through Qt's GTK theme and
// Windows with Qt 6.5 pass a dark mode on; or, on Windows, the app mode of the user's
// settings is dark, which Qt 5 does not turn into a palette.
bool desktopPrefersDark(const QPalette& palette);

// The app mode of the user's settings, where the system has one (Windows); false elsewhere.
bool systemAppsThemeIsDark();

// A palette as dark desktops hand over: for --dark, and under the dark look while Qt's own
// palette is still light, for what the style sheet does not colour.
QPalette darkDesktopPalette();

// The style sheet of the dark look, or of the light one.
QString galleryStyleSheet(bool dark);
