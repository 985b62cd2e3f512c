#pragma once

// The X11 half of the native window helpers: an X window's input shape.

namespace Zelvan::Util::Backend::X11 {

// Whether the window's input shape is empty. False without X11 or its shape extension.
bool InputPassesThrough(unsigned int windowId);
// Empties the window's input shape, or gives it back the whole window.
void SetInputPassesThrough(unsigned int windowId, bool passThrough);

} // namespace Zelvan::Util::Backend::X11
