/*
 * Classifies Qt's platform plugin name afresh on each call, caching nothing.
 */
#include "Util/WindowSystem_p.h"

#include <QGuiApplication>

namespace Zelvan::Util {

WindowSystem CurrentWindowSystem()
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb"))
        return WindowSystem::X11;
    // A prefix match, so "wayland-egl" passes too.
    if (platform.startsWith(QLatin1String("wayland")))
        return WindowSystem::Wayland;
    return WindowSystem::Other;
}

} // namespace Zelvan::Util
