#pragma once

// What Util/AlertBox.cpp asks of the platform backend (Platforms/*/AlertBox.cpp): the
// text of a kept answer, read where QSettings keeps it, without QSettings' decoding of
// values (a serialized value can claim any amount of memory or nest deeper than the stack).

#include <QString>

#include <optional>

class QSettings;

namespace Zelvan::Util::Backend {

// The text stored under `key` (groups and name joined by "/", no empty part) in the store
// that `settings` writes: its file on Linux, its registry key on Windows. Nothing if the key
// is missing, if its value is no text (a list, a serialized value, a number in the
// registry), or if the store is not one the backend reads (a format other than the native
// one, or on Linux the INI one; on Linux, a file that the registry reader would not read
// either: one that is not a regular file, or is larger than its limit of 16 MiB).
std::optional<QString> ReadStoredText(const QSettings& settings, const QString& key);

} // namespace Zelvan::Util::Backend
