#include "Util/Platforms/win/LongPath_p.h"

#include <windows.h>

#include <cwctype>
#include <vector>

namespace Zelvan::Util::Internal {

namespace {

bool IsSeparator(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

// Where the name that begins at `start` ends: at the next separator, or at the end.
std::size_t NameEnd(const std::wstring& path, std::size_t start)
{
    while (start < path.size() && !IsSeparator(path[start]))
        ++start;
    return start;
}

bool StartsWith(const std::wstring& text, const wchar_t* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// GetFullPathNameW, which without the long-path opt-in may refuse a path beyond MAX_PATH;
// empty when it fails.
std::wstring FullPath(const std::wstring& path)
{
    const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return {};
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size)
        return {};
    full.resize(length);
    return full;
}

} // namespace

std::wstring NormalisedAbsolutePath(const std::wstring& path)
{
    // The root stays as it is: "C:" of a drive path, "\\server\share" of a share's.
    std::wstring root;
    std::size_t rest = 0;
    if (path.size() >= 3 && std::iswalpha(path[0]) && path[1] == L':' && IsSeparator(path[2])) {
        root = path.substr(0, 2);
        rest = 2;
    } else if (path.size() > 2 && IsSeparator(path[0]) && IsSeparator(path[1]) && !IsSeparator(path[2])) {
        const std::size_t serverEnd = NameEnd(path, 2);
        const std::size_t shareEnd = NameEnd(path, serverEnd + 1);
        if (serverEnd >= path.size() || shareEnd == serverEnd + 1)
            return {};
        root = L"\\\\" + path.substr(2, serverEnd - 2) + L'\\' + path.substr(serverEnd + 1, shareEnd - serverEnd - 1);
        rest = shareEnd;
    } else {
        return {};
    }

    std::vector<std::wstring> names;
    for (std::size_t start = rest; start <= path.size();) {
        const std::size_t end = NameEnd(path, start);
        const std::wstring name = path.substr(start, end - start);
        if (name == L"..") {
            if (!names.empty())
                names.pop_back();
        } else if (!name.empty() && name != L".") {
            names.push_back(name);
        }
        start = end + 1;
    }
    std::wstring result = root;
    for (const std::wstring& name : names)
        result += L'\\' + name;
    if (names.empty())
        result += L'\\';
    return result;
}

std::wstring ExtendedLengthPath(const std::wstring& path)
{
    if (path.empty() || StartsWith(path, L"\\\\?\\") || StartsWith(path, L"\\\\.\\"))
        return path;
    std::wstring full = FullPath(path);
    if (full.empty())
        full = NormalisedAbsolutePath(path);
    if (full.empty() || StartsWith(full, L"\\\\?\\") || StartsWith(full, L"\\\\.\\"))
        return full.empty() ? path : full;
    if (StartsWith(full, L"\\\\"))
        return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

} // namespace Zelvan::Util::Internal
