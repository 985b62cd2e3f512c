#include "support/ReportingProcess.h"

#include <QJsonDocument>
#include <QTest>

namespace ZQtUtilTest {

ReportingProcess::ReportingProcess(const QString& program, const QStringList& arguments)
    : ReportingProcess(program, arguments, Options())
{}

ReportingProcess::ReportingProcess(const QString& program, const QStringList& arguments, const Options& options)
{
    m_process.setProcessEnvironment(options.environment);
    if (!options.workingFolder.isEmpty())
        m_process.setWorkingDirectory(options.workingFolder);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList command = options.launcher;
    command << program << arguments;
    m_process.start(command.takeFirst(), command);
    // Running from here on (or never): a program may report before its start has been
    // noticed, and suspend() and resume() act on a running one only.
    m_process.waitForStarted();
}

ReportingProcess::~ReportingProcess()
{
    kill();
}

QString ReportingProcess::line(int timeoutMs)
{
    const bool ready = QTest::qWaitFor(
        [this] { return m_process.canReadLine() || m_process.state() == QProcess::NotRunning; }, timeoutMs);
    if (!ready || !m_process.canReadLine())
        return QStringLiteral("(none)");
    return QString::fromUtf8(m_process.readLine()).trimmed();
}

QJsonObject ReportingProcess::object(int timeoutMs)
{
    return QJsonDocument::fromJson(line(timeoutMs).toUtf8()).object();
}

void ReportingProcess::kill()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    m_process.waitForFinished(5000);
}

bool ReportingProcess::finish(int timeoutMs)
{
    m_process.closeWriteChannel();
    // waitForFinished() is false for a program that has already ended (as the event loop of
    // line() may have seen).
    const bool ended = m_process.state() == QProcess::NotRunning || m_process.waitForFinished(timeoutMs);
    return ended && m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
}

} // namespace ZQtUtilTest
