#include "Util/Platforms/SystemUtilsBackend_p.h"

#include <windows.h>

#include <psapi.h>

#include <memory>
#include <type_traits>

namespace Zelvan::Util::Backend {

namespace {

struct HandleCloser
{
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using ScopedHandle = std::unique_ptr<std::remove_pointer_t<HANDLE>, HandleCloser>;

HWND windowOf(unsigned int windowId)
{
    return reinterpret_cast<HWND>(static_cast<quintptr>(windowId));
}

// Hibernation and power-off both need SeShutdownPrivilege enabled in the process token.
bool enableShutdownPrivilege()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token))
        return false;
    const ScopedHandle tokenScope(token);
    TOKEN_PRIVILEGES privileges = {};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    if (!LookupPrivilegeValueW(nullptr, SE_SHUTDOWN_NAME, &privileges.Privileges[0].Luid))
        return false;
    AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
    // Success may still mean ERROR_NOT_ALL_ASSIGNED: the token does not hold the privilege.
    return GetLastError() == ERROR_SUCCESS;
}

} // namespace

QString ProcessExecutablePath(unsigned long processId)
{
    const ScopedHandle process(OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId));
    if (!process)
        return {};
    constexpr DWORD bufferSize = 2048;
    wchar_t path[bufferSize];
    const DWORD length = K32GetModuleFileNameExW(process.get(), nullptr, path, bufferSize);
    return QString::fromWCharArray(path, static_cast<int>(length));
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
    const HWND window = windowOf(windowId);
    const LONG style = GetWindowLongW(window, GWL_EXSTYLE);
    SetWindowLongW(window, GWL_EXSTYLE, passThrough ? style | WS_EX_TRANSPARENT : style & ~WS_EX_TRANSPARENT);
}

void RemoveDropShadow(unsigned int windowId)
{
    const HWND window = windowOf(windowId);
    const DWORD style = GetClassLongW(window, GCL_STYLE);
    if (style & CS_DROPSHADOW)
        SetClassLongW(window, GCL_STYLE, static_cast<LONG>(style & ~static_cast<DWORD>(CS_DROPSHADOW)));
}

} // namespace Zelvan::Util::Backend
