#include "Util/Platforms/SystemUtilsBackend_p.h"

#include "Util/Platforms/win/ScopedHandle_p.h"

#include <windows.h>

#include <string>

namespace Zelvan::Util::Backend {

namespace {

using Internal::ScopedHandle;

HWND windowOf(unsigned int windowId)
{
    // Widened to pointer size first, as a direct cast from a 32-bit integer would change size;
    // window handles carry only 32 significant bits.
    return reinterpret_cast<HWND>(static_cast<quintptr>(windowId));
}

// Hibernation and power-off both need SeShutdownPrivilege enabled in the process token.
bool enableShutdownPrivilege()
{
    ScopedHandle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, token.receive()))
        return false;
    TOKEN_PRIVILEGES privileges = {};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    if (!LookupPrivilegeValueW(nullptr, SE_SHUTDOWN_NAME, &privileges.Privileges[0].Luid))
        return false;
    AdjustTokenPrivileges(token.get(), FALSE, &privileges, 0, nullptr, nullptr);
    // Success may still mean ERROR_NOT_ALL_ASSIGNED: the token does not hold the privilege.
    return GetLastError() == ERROR_SUCCESS;
}

} // namespace

QString ProcessExecutablePath(unsigned long processId)
{
    // The least right that tells a program's path, which other users' and elevated
    // processes grant too.
    const ScopedHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    // An ended process keeps its path for as long as anyone holds it.
    DWORD exitCode = 0;
    if (!process || !GetExitCodeProcess(process.get(), &exitCode) || exitCode != STILL_ACTIVE)
        return {};
    std::wstring path(32768, L'\0');
    DWORD length = DWORD(path.size());
    if (!QueryFullProcessImageNameW(process.get(), 0, path.data(), &length))
        return {};
    return QString::fromWCharArray(path.data(), static_cast<int>(length));
}

bool MayStartPowerAction(PowerAction)
{
    return enableShutdownPrivilege();
}

bool StartPowerAction(PowerAction action)
{
    if (action == PowerAction::Hibernate)
        return SetSystemPowerState(FALSE, FALSE) != 0;
    // Accepted here; the system then shuts down by itself.
    return ExitWindowsEx(EWX_POWEROFF, SHTDN_REASON_MAJOR_APPLICATION | SHTDN_REASON_FLAG_PLANNED) != 0;
}

bool InputPassesThrough(unsigned int windowId)
{
    return (GetWindowLongW(windowOf(windowId), GWL_EXSTYLE) & WS_EX_TRANSPARENT) != 0;
}

void SetInputPassesThrough(unsigned int windowId, bool passThrough)
{
    // Windows lets clicks through a transparent window only if it is layered too. A window
    // made layered here is marked, kept opaque, and made unlayered again with the switch.
    static const ATOM s_layeredHere = GlobalAddAtomW(L"Zelvan.Util.LayeredToLetClicksThrough");
    const HWND window = windowOf(windowId);
    const LONG style = GetWindowLongW(window, GWL_EXSTYLE);
    if (passThrough) {
        const bool makeLayered = !(style & WS_EX_LAYERED);
        if (makeLayered)
            SetPropW(window, MAKEINTATOM(s_layeredHere), reinterpret_cast<HANDLE>(1));
        SetWindowLongW(window, GWL_EXSTYLE, style | WS_EX_TRANSPARENT | WS_EX_LAYERED);
        // A layered window shows nothing until it is told how.
        if (makeLayered)
            SetLayeredWindowAttributes(window, 0, 255, LWA_ALPHA);
    } else {
        const bool layeredHere = RemovePropW(window, MAKEINTATOM(s_layeredHere)) != nullptr;
        SetWindowLongW(window, GWL_EXSTYLE, style & ~(WS_EX_TRANSPARENT | (layeredHere ? WS_EX_LAYERED : 0)));
    }
}

void RemoveDropShadow(unsigned int windowId)
{
    const HWND window = windowOf(windowId);
    const DWORD style = GetClassLongW(window, GCL_STYLE);
    // Class styles are shared by every window of the class, so clearing the bit affects all of
    // them; nothing is written if it is already clear.
    if (style & CS_DROPSHADOW)
        SetClassLongW(window, GCL_STYLE, static_cast<LONG>(style & ~static_cast<DWORD>(CS_DROPSHADOW)));
}

} // namespace Zelvan::Util::Backend
