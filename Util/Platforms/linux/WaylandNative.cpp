#include "Util/Platforms/linux/WaylandNative_p.h"

#include "Util/WindowSystem_p.h"

#include <QGuiApplication>
#include <QWindow>
// Private: Qt has no public way to its Wayland objects before 6.5 (QNativeInterface).
#include <qpa/qplatformnativeinterface.h>

namespace Zelvan::Util::Backend::Wayland {

namespace {

QPlatformNativeInterface* nativeInterface()
{
    return CurrentWindowSystem() == WindowSystem::Wayland ? QGuiApplication::platformNativeInterface() : nullptr;
}

void* integrationResource(const char* name)
{
    QPlatformNativeInterface* native = nativeInterface();
    return native ? native->nativeResourceForIntegration(name) : nullptr;
}

} // namespace

wl_display* Display()
{
    return static_cast<wl_display*>(integrationResource("wl_display"));
}

wl_compositor* Compositor()
{
    return static_cast<wl_compositor*>(integrationResource("compositor"));
}

wl_surface* Surface(QWindow* window)
{
    QPlatformNativeInterface* native = nativeInterface();
    // No platform window, no surface.
    if (!native || !window || !window->handle())
        return nullptr;
    // Looked up afresh on each call, since a kept pointer would dangle once Qt destroys the
    // surface.
    return static_cast<wl_surface*>(native->nativeResourceForWindow("surface", window));
}

} // namespace Zelvan::Util::Backend::Wayland
