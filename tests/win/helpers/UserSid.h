#pragma once

// The current user as access lists name it, for the suites that write access lists.

#include <windows.h>

#include <sddl.h>

#include <string>
#include <vector>

namespace ZQtUtilTest {

// The current user's security identifier in its text form ("S-1-5-21-..."); empty if the
// process token cannot tell.
inline std::wstring CurrentUserSid()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return {};
    std::vector<char> buffer(512);
    DWORD length = 0;
    const bool found = GetTokenInformation(token, TokenUser, buffer.data(), DWORD(buffer.size()), &length);
    CloseHandle(token);
    wchar_t* text = nullptr;
    if (!found || !ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text))
        return {};
    const std::wstring sid = text;
    LocalFree(text);
    return sid;
}

} // namespace ZQtUtilTest
