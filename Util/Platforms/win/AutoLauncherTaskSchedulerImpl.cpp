#include "Util/Platforms/AutoLauncherBackend_p.h"

#include "Util/AutoLauncherRules_p.h"
#include "Util/Platforms/win/ScopedHandle_p.h"
#include "Util/Platforms/win/SystemFolder_p.h"

#include <glog/logging.h>

#include <windows.h>

#include <shellapi.h>

#include <optional>
#include <string>

namespace Zelvan::Util {

namespace {

// Runs the system's schtasks elevated (the system asks the user) with `parameters` and
// waits for it. Its exit code; nothing, after one ERROR line with `failureText` and why (the
// system's error code, or "timed out"), if it could not be started or did not end in time.
std::optional<DWORD> runSchtasks(const QString& parameters, const char* failureText)
{
    const std::wstring folder = Internal::SystemFolder();
    if (folder.empty()) {
        LOG(ERROR) << failureText << static_cast<unsigned long>(GetLastError());
        return std::nullopt;
    }
    const std::wstring program = folder + L"\\schtasks.exe";
    const std::wstring text = parameters.toStdWString();
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.hwnd = nullptr;
    info.lpVerb = L"runas";
    info.lpFile = program.c_str();
    info.lpParameters = text.c_str();
    info.lpDirectory = nullptr;
    info.nShow = SW_HIDE;
    const bool launched = ShellExecuteExW(&info);
    const Internal::ScopedHandle process(info.hProcess);
    const DWORD waited = launched ? WaitForSingleObject(process.get(), Internal::s_taskCommandTimeoutMs) : WAIT_FAILED;
    if (waited == WAIT_OBJECT_0) {
        DWORD exitCode = static_cast<DWORD>(-1);
        GetExitCodeProcess(process.get(), &exitCode);
        return exitCode;
    }
    // Before anything else can set another code: beginning the log record among them. A
    // wait that timed out sets none.
    const DWORD error = GetLastError();
    if (waited == WAIT_TIMEOUT)
        LOG(ERROR) << failureText << "timed out";
    else
        LOG(ERROR) << failureText << static_cast<unsigned long>(error);
    // A schtasks still waiting (for an answer on its hidden console, say) ends with us.
    if (launched && !TerminateProcess(process.get(), ERROR_TIMEOUT)
        && WaitForSingleObject(process.get(), 0) != WAIT_OBJECT_0)
        LOG(ERROR) << "schtasks could not be ended after its time: " << static_cast<unsigned long>(GetLastError());
    return std::nullopt;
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
