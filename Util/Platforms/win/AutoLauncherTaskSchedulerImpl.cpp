#include "Util/Platforms/AutoLauncherBackend_p.h"

#include "Util/AutoLauncherRules_p.h"

#include <glog/logging.h>

#include <windows.h>

#include <shellapi.h>

#include <optional>
#include <string>

namespace Zelvan::Util {

namespace {

class ProcessHandle
{
public:
    explicit ProcessHandle(HANDLE handle) : m_handle(handle) {}
    ~ProcessHandle()
    {
        if (m_handle)
            CloseHandle(m_handle);
    }
    ProcessHandle(const ProcessHandle&) = delete;
    ProcessHandle& operator=(const ProcessHandle&) = delete;

private:
    HANDLE m_handle;
};

// Runs "schtasks" elevated (the system asks the user) with `parameters` and waits for it.
// Its exit code; nothing, after one ERROR line with `failureText` and the system's error
// code, if it could not be started or did not end in time.
std::optional<DWORD> runSchtasks(const QString& parameters, const char* failureText)
{
    const std::wstring text = parameters.toStdWString();
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.hwnd = nullptr;
    info.lpVerb = L"runas";
    info.lpFile = L"schtasks";
    info.lpParameters = text.c_str();
    info.lpDirectory = nullptr;
    info.nShow = SW_HIDE;
    const bool launched = ShellExecuteExW(&info);
    const ProcessHandle process(info.hProcess);
    if (!launched || WaitForSingleObject(info.hProcess, Internal::s_taskCommandTimeoutMs) != WAIT_OBJECT_0) {
        // Before anything else can set another code: beginning the log record among them.
        const DWORD error = GetLastError();
        // A schtasks still waiting (for an answer on its hidden console, say) ends with us.
        if (launched)
            TerminateProcess(info.hProcess, ERROR_TIMEOUT);
        LOG(ERROR) << failureText << static_cast<unsigned long>(error);
        return std::nullopt;
    }
    DWORD exitCode = static_cast<DWORD>(-1);
    GetExitCodeProcess(info.hProcess, &exitCode);
    return exitCode;
}

} // namespace

bool AutoLauncherTaskSchedulerImpl::IsInAutorun(const QString& name)
{
    if (!Internal::AcceptTaskName(name))
        return false;
    const std::optional<DWORD> exitCode =
        runSchtasks(Internal::SchtasksQueryParameters(name), Internal::s_taskQueryFailedText);
    return exitCode && *exitCode == 0;
}

bool AutoLauncherTaskSchedulerImpl::AddToAutorun(
    const QString& name, const QString& programPath, const QStringList& arguments)
{
    if (!Internal::AcceptTaskCommand(name, programPath, arguments))
        return false;
    const std::optional<DWORD> exitCode =
        runSchtasks(Internal::SchtasksCreateParameters(name, programPath, arguments), Internal::s_taskAddFailedText);
    if (!exitCode)
        return false;
    // schtasks ran but made no task (access denied, a bad path...): its exit code.
    if (*exitCode != 0) {
        LOG(ERROR) << Internal::s_taskAddFailedText << static_cast<unsigned long>(*exitCode);
        return false;
    }
    return true;
}

bool AutoLauncherTaskSchedulerImpl::RemoveFromAutorun(const QString& name)
{
    // Deleting a task that does not exist exits non-zero too: only running counts.
    return Internal::AcceptTaskName(name)
        && runSchtasks(Internal::SchtasksDeleteParameters(name), Internal::s_taskRemoveFailedText).has_value();
}

QStringList AutoLauncherTaskSchedulerImpl::GetAutorunNames()
{
    return QStringList();
}

} // namespace Zelvan::Util
