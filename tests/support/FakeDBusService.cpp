#include "support/FakeDBusService.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace ZQtUtilTest {

FakeDBusService::FakeDBusService(const Options& options)
{
    QStringList arguments{"--bus", options.bus, "--service", options.service, "--path", options.path, "--interface",
        options.interface, "--record", m_folder.filePath("calls.jsonl")};
    for (auto reply = options.replies.begin(); reply != options.replies.end(); ++reply)
        arguments << "--reply" << reply.key() + '=' + reply.value();
    for (auto error = options.errors.begin(); error != options.errors.end(); ++error)
        arguments << "--error" << error.key() + '=' + error.value();

    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral(ZQTUTIL_TEST_FAKE_DBUS_SERVICE), arguments);
    m_ready = m_process.waitForStarted(5000) && m_process.waitForReadyRead(10000)
        && m_process.readLine().trimmed() == "ready";
}

FakeDBusService::~FakeDBusService()
{
    m_process.terminate();
    if (!m_process.waitForFinished(5000))
        m_process.kill();
    m_process.waitForFinished(5000);
}

QList<FakeDBusService::Call> FakeDBusService::calls() const
{
    QList<Call> calls;
    QFile record(m_folder.filePath("calls.jsonl"));
    if (!record.open(QIODevice::ReadOnly))
        return calls;
    while (!record.atEnd()) {
        const QJsonObject call = QJsonDocument::fromJson(record.readLine()).object();
        calls.append({call.value("member").toString(), call.value("arguments").toArray()});
    }
    return calls;
}

} // namespace ZQtUtilTest
