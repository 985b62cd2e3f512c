/*
 * Runs a child program over QProcess, blocking on its output and on its end without an event loop.
 */
#include "support/RunningProgram.h"

namespace ZQtUtilTest {

namespace {

constexpr int s_waitMs = 30000;

} // namespace

RunningProgram::RunningProgram(
    const QString& program, const QStringList& arguments, const QProcessEnvironment& environment)
{
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(program, arguments);
}

RunningProgram::~RunningProgram()
{
    kill();
}

QByteArray RunningProgram::readLine()
{
    // One readyRead may bring part of a line, so it waits again, up to 30 s per wait; a timeout or
    // the program's end leaves the loop.
    while (!m_process.canReadLine() && m_process.waitForReadyRead(s_waitMs)) {}
    return m_process.readLine().trimmed();
}

void RunningProgram::kill()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    m_process.waitForFinished(s_waitMs);
}

bool RunningProgram::finish()
{
    m_process.closeWriteChannel();
    return m_process.waitForFinished(s_waitMs) && m_process.exitStatus() == QProcess::NormalExit
        && m_process.exitCode() == 0;
}

} // namespace ZQtUtilTest
