#pragma once

// Which window system the application's windows live in, from the name of Qt's platform
// plugin: one Linux build runs on X11 and on Wayland, so this is decided at run time.

namespace Zelvan::Util {

enum class WindowSystem {
    X11,     // "xcb"
    Wayland, // "wayland" and its variants ("wayland-egl", ...)
    Other,   // Windows, offscreen, ...
};

// The window system of the running QGuiApplication; Other without one.
WindowSystem CurrentWindowSystem();

} // namespace Zelvan::Util
