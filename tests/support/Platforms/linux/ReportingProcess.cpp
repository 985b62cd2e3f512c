/*
 * Freezes and continues the child through POSIX signals.
 */
#include "support/ReportingProcess.h"

#include <csignal>

namespace ZQtUtilTest {

void ReportingProcess::suspend()
{
    // Without a running process the id is 0, and kill() would stop the test's own process group.
    if (m_process.state() == QProcess::Running)
        ::kill(pid_t(m_process.processId()), SIGSTOP);
}

void ReportingProcess::resume()
{
    if (m_process.state() == QProcess::Running)
        ::kill(pid_t(m_process.processId()), SIGCONT);
}

} // namespace ZQtUtilTest
