#include "Util/Platforms/RegistryHelperBackend_p.h"

#include "Util/Platforms/win/RegistryKey_p.h"

#include <windows.h>

namespace Zelvan::Util::Backend {

namespace {

// Read access to the key in the view asked for.
REGSAM readAccess(RegistryView view)
{
    switch (view) {
    case RegistryView::Wow32:
        return KEY_READ | KEY_WOW64_32KEY;
    case RegistryView::Wow64:
        return KEY_READ | KEY_WOW64_64KEY;
    case RegistryView::Native:
        break;
    }
    return KEY_READ;
}

} // namespace

std::optional<QString> ReadRegistryText(const RegistryLocation& location, const QString& name)
{
    const HKEY root = location.root == RegistryRoot::CurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
    const Internal::RegistryKey key(
        root, reinterpret_cast<const wchar_t*>(location.path.utf16()), readAccess(location.view));
    // 522 bytes: a longer value is reported as more data, except 261 characters stored
    // without their NUL, which fill the buffer exactly.
    std::optional<QString> text =
        key.readText<MaxRegistryTextLength + 1>(reinterpret_cast<const wchar_t*>(name.utf16()));
    if (text && text->size() > MaxRegistryTextLength)
        return std::nullopt;
    return text;
}

} // namespace Zelvan::Util::Backend
