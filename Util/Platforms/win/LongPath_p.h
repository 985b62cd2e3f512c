#pragma once

// Paths as the Win32 calls of the Windows backends take them whatever their length.

#include <string>

namespace Zelvan::Util::Internal {

// The extended-length form of `path` ("\\?\C:\..." for a drive, "\\?\UNC\server\share\..."
// for a share), which Windows takes beyond MAX_PATH without the system-wide long-path
// opt-in: made absolute against the current folder, with back slashes, and "." and ".."
// resolved, as the system does to the short form (which the extended form is spared).
// A path already in that form, a device path ("\\.\..."), an empty path and one that
// cannot be made absolute are given back unchanged.
std::wstring ExtendedLengthPath(const std::wstring& path);

// `path` made absolute by text alone, for drive paths ("C:\...", "C:/...") and shares
// ("\\server\share\..."): separators made back slashes and doubled ones dropped, "." and
// ".." resolved (never above the drive or the share). Empty for anything else.
std::wstring NormalisedAbsolutePath(const std::wstring& path);

} // namespace Zelvan::Util::Internal
