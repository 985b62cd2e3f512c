#include "Util/Platforms/RegistryHelperBackend_p.h"

#include "Util/Platforms/win/RegistryKey_p.h"

#include <windows.h>

namespace Zelvan::Util::Backend {

static_assert((KEY_READ | KEY_WOW64_32KEY) == 0x20219 && KEY_READ == 0x20019 && (KEY_READ | KEY_WOW64_64KEY) == 0x20119,
    "the access masks of the locations");

std::optional<QString> ReadRegistryText(const RegistryLocation& location, const QString& name)
{
    const HKEY root = location.root == RegistryRoot::CurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
    const Internal::RegistryKey key(
        root, reinterpret_cast<const wchar_t*>(location.path.utf16()), static_cast<REGSAM>(location.access));
    // 522 bytes: a longer value is reported as more data, except 261 characters stored
    // without their NUL, which fill the buffer exactly.
    std::optional<QString> text =
        key.readText<MaxRegistryTextLength + 1>(reinterpret_cast<const wchar_t*>(name.utf16()));
    if (text && text->size() > MaxRegistryTextLength)
        return std::nullopt;
    return text;
}

} // namespace Zelvan::Util::Backend
