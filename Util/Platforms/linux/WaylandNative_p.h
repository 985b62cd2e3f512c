#pragma once

// Qt's own Wayland objects, the ones its windows are made of. The only place that knows
// how Qt hands them out (its platform native interface, private on Qt 5 and Qt 6 alike).

class QWindow;
struct wl_compositor;
struct wl_display;
struct wl_surface;

namespace Zelvan::Util::Backend::Wayland {

// Null unless Qt runs on Wayland.
wl_display* Display();
wl_compositor* Compositor();
// The surface Qt shows `window` on; null while it has none (Qt makes a new one each time
// the window is shown after being hidden).
wl_surface* Surface(QWindow* window);

} // namespace Zelvan::Util::Backend::Wayland
