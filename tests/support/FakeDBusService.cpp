/*
 * Runs a helper program that serves a D-Bus name as the options describe, and reads back what it
 * recorded. The constructor turns the options into command-line arguments and waits for the
 * helper's ready line. After that the record file in the temporary folder is the only way back:
 * calls() and closedDescriptors() parse it afresh each time through recorded(), so their results
 * grow while the helper runs.
 */
#include "support/FakeDBusService.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace ZQtUtilTest {

FakeDBusService::Options FakeDBusService::loginManager()
{
    Options options;
    options.bus = "system";
    options.service = "org.freedesktop.login1";
    options.path = "/org/freedesktop/login1";
    options.interface = "org.freedesktop.login1.Manager";
    return options;
}

FakeDBusService::Options FakeDBusService::fileManager()
{
    Options options;
    options.service = "org.freedesktop.FileManager1";
    options.path = "/org/freedesktop/FileManager1";
    options.interface = "org.freedesktop.FileManager1";
    return options;
}

FakeDBusService::Options FakeDBusService::portal(const QString& interface)
{
    Options options;
    options.service = "org.freedesktop.portal.Desktop";
    options.path = "/org/freedesktop/portal/desktop";
    options.interface = interface;
    return options;
}

FakeDBusService::FakeDBusService(const Options& options)
{
    QStringList arguments{"--bus", options.bus, "--service", options.service, "--path", options.path, "--interface",
        options.interface, "--record", m_folder.filePath("calls.jsonl")};
    for (auto reply = options.replies.begin(); reply != options.replies.end(); ++reply)
        arguments << "--reply" << reply.key() + '=' + reply.value();
    for (auto error = options.errors.begin(); error != options.errors.end(); ++error)
        arguments << "--error" << error.key() + '=' + error.value();
    for (const QString& member : options.descriptors)
        arguments << "--descriptor" << member;
    for (auto delay = options.delaysMs.begin(); delay != options.delaysMs.end(); ++delay)
        arguments << "--delay" << delay.key() + '=' + QString::number(delay.value());
    for (auto request = options.requests.begin(); request != options.requests.end(); ++request)
        arguments << "--request" << request.key() + '=' + QJsonDocument(request.value()).toJson(QJsonDocument::Compact);

    // Errors go to the test's own stderr, which leaves stdout for the ready line read below.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral(ZQTUTIL_TEST_FAKE_DBUS_SERVICE), arguments);
    // The steps short-circuit: a helper that does not start, stays silent for ten seconds or says
    // something else leaves m_ready false, and nothing throws.
    m_ready = m_process.waitForStarted(5000) && m_process.waitForReadyRead(10000)
        && m_process.readLine().trimmed() == "ready";
}

FakeDBusService::~FakeDBusService()
{
    // A polite stop first, a kill after five seconds. m_process is declared after m_folder, so it
    // is destroyed before the folder is removed.
    m_process.terminate();
    if (!m_process.waitForFinished(5000))
        m_process.kill();
    m_process.waitForFinished(5000);
}

QList<QJsonObject> FakeDBusService::recorded() const
{
    QList<QJsonObject> lines;
    QFile record(m_folder.filePath("calls.jsonl"));
    // A record file that does not exist yet means an empty list, not an error.
    if (record.open(QIODevice::ReadOnly)) {
        while (!record.atEnd())
            lines.append(QJsonDocument::fromJson(record.readLine()).object());
    }
    return lines;
}

QList<FakeDBusService::Call> FakeDBusService::calls() const
{
    QList<Call> calls;
    for (const QJsonObject& line : recorded()) {
        // Lines with an "event" key, such as "descriptor closed", are no method calls.
        if (!line.contains("event"))
            calls.append(
                {line.value("member").toString(), line.value("arguments").toArray(), line.value("path").toString()});
    }
    return calls;
}

int FakeDBusService::closedDescriptors() const
{
    int closed = 0;
    for (const QJsonObject& line : recorded())
        closed += line.value("event") == "descriptor closed";
    return closed;
}

} // namespace ZQtUtilTest
