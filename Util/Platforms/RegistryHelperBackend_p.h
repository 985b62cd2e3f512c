#pragma once

// What Util/RegistryHelper.cpp asks of the platform backend
// (Platforms/*/RegistryHelper.cpp): one read at one location. The portable file owns
// the search order.

#include <QString>

#include <optional>

namespace Zelvan::Util::Backend {

enum class RegistryRoot { CurrentUser, LocalMachine };

// Which of the registry's views of a key is read: the one of the caller's own word size,
// or the 32-bit or 64-bit one whatever the caller's.
enum class RegistryView { Native, Wow32, Wow64 };

struct RegistryLocation
{
    RegistryRoot root;
    QString path;
    RegistryView view;
};

// The registry's text buffer holds 261 UTF-16 units, its NUL included.
constexpr int MaxRegistryTextLength = 260;

// The text of value `name` at `location`, up to its first NUL; nothing if the key or the
// value is missing, cannot be read, or is longer than MaxRegistryTextLength.
std::optional<QString> ReadRegistryText(const RegistryLocation& location, const QString& name);

} // namespace Zelvan::Util::Backend
