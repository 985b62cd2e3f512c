#include "ColorScheme.h"

// Linux desktops pass their theme on to Qt as its palette, which desktopPrefersDark reads.
bool systemAppsThemeIsDark()
{
    return false;
}
