#pragma once

// What Util/RegistryHelper.cpp asks of the platform backend
// (Platforms/*/RegistryHelper.cpp): one read at one location. The portable file owns
// the search order.

#include <QString>

#include <optional>

namespace Zelvan::Util::Backend {

enum class RegistryRoot { CurrentUser, LocalMachine };

struct RegistryLocation
{
    RegistryRoot root;
    QString path;
    unsigned long access; // the Windows access mask: KEY_READ and the view's flag
};

// The registry's text buffer holds 261 UTF-16 units, its NUL included.
constexpr int MaxRegistryTextLength = 260;

// The text of value `name` at `location`, up to its first NUL; nothing if the key or the
// value is missing, cannot be read, or is longer than MaxRegistryTextLength.
std::optional<QString> ReadRegistryText(const RegistryLocation& location, const QString& name);

} // namespace Zelvan::Util::Backend
