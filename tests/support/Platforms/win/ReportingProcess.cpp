/*
 * Suspends or resumes a running child by walking a snapshot of the system's threads and changing
 * those it owns; both calls do nothing unless QProcess reports it running.
 */
#include "support/ReportingProcess.h"

#include <windows.h>

#include <tlhelp32.h>

namespace ZQtUtilTest {

namespace {

// Suspends or resumes each thread of the process: Windows has no call for the whole of it.
void forEachThread(DWORD processId, DWORD (*change)(HANDLE))
{
    // The snapshot holds threads of the whole system whatever process ID is given, hence the owner
    // check in the loop.
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return;
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID != processId)
            continue;
        // A thread that ended since the snapshot cannot be opened and is skipped.
        if (const HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME, FALSE, entry.th32ThreadID)) {
            change(thread);
            CloseHandle(thread);
        }
    }
    CloseHandle(snapshot);
}

} // namespace

void ReportingProcess::suspend()
{
    if (m_process.state() == QProcess::Running)
        forEachThread(DWORD(m_process.processId()), &SuspendThread);
}

void ReportingProcess::resume()
{
    if (m_process.state() == QProcess::Running)
        forEachThread(DWORD(m_process.processId()), &ResumeThread);
}

} // namespace ZQtUtilTest
