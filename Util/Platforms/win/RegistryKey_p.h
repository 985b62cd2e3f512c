#pragma once

// An open registry key as a scoped handle, for the registry reader and the system
// information of the Windows backend.

#include <QString>

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <optional>

namespace Zelvan::Util::Internal {

// An open registry key, closed when it goes out of scope; remembers whether the open
// succeeded.
class RegistryKey
{
public:
    RegistryKey(HKEY root, const wchar_t* path, REGSAM access)
        : m_open(RegOpenKeyExW(root, path, 0, access, &m_key) == ERROR_SUCCESS)
    {}
    ~RegistryKey()
    {
        if (m_open)
            RegCloseKey(m_key);
    }
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    bool isOpen() const { return m_open; }
    HKEY handle() const { return m_key; }

    // The value `name` read into a buffer of `Units` UTF-16 units, as text up to its first
    // NUL (at most the bytes read); nothing if the key is not open or the read fails (a
    // value longer than the buffer among others). The value's type is not looked at.
    template <std::size_t Units>
    std::optional<QString> readText(const wchar_t* name) const
    {
        wchar_t buffer[Units] = {};
        DWORD size = sizeof(buffer);
        if (!m_open
            || RegQueryValueExW(m_key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS)
            return std::nullopt;
        const wchar_t* const begin = buffer;
        const wchar_t* const end = begin + std::min<std::size_t>(size / sizeof(wchar_t), Units);
        return QString::fromWCharArray(begin, int(std::find(begin, end, L'\0') - begin));
    }

private:
    HKEY m_key = nullptr;
    bool m_open;
};

} // namespace Zelvan::Util::Internal
