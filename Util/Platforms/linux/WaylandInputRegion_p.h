#pragma once

// The Wayland half of the native window helpers: the input region of the surfaces of
// this process's own windows (a Wayland client can reach no other). Window ids are Qt's
// numbers for its windows there.

namespace Zelvan::Util::Backend::Wayland {

// Whether input passes through the window; false for an id no window of this process has.
bool InputPassesThrough(unsigned int windowId);
// Gives the window's surface an empty input region (and each surface Qt makes for it
// later, while the window lives), or the whole surface back. Nothing for an id no window
// of this process has.
void SetInputPassesThrough(unsigned int windowId, bool passThrough);

} // namespace Zelvan::Util::Backend::Wayland
