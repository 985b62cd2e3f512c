#include "ColorScheme.h"

#include <QSettings>

// "Choose your app mode" of Windows 10 and 11: 0 is dark; absent before Windows 10.
bool systemAppsThemeIsDark()
{
    const QSettings personalize("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
        QSettings::NativeFormat);
    return personalize.value("AppsUseLightTheme", 1).toInt() == 0;
}
