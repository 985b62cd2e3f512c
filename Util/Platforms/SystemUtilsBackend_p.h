#pragma once

// What the process, power and window helpers ask of the platform (Platforms/win or
// Platforms/linux).

#include <QString>

namespace Zelvan::Util::Backend {

// The full path of the program the process runs; empty when the process does not exist
// or may not be examined.
QString ProcessExecutablePath(unsigned long processId);

enum class PowerAction { Hibernate, PowerOff };

// Whether the process has the right to start the action (which it may enable for that).
bool MayStartPowerAction(PowerAction action);
// True if the system accepted the action.
bool StartPowerAction(PowerAction action);

// Whether mouse input passes through the native window.
bool InputPassesThrough(unsigned int windowId);
void SetInputPassesThrough(unsigned int windowId, bool passThrough);
// Removes the drop shadow from the window's class, if it has one.
void RemoveDropShadow(unsigned int windowId);

} // namespace Zelvan::Util::Backend
