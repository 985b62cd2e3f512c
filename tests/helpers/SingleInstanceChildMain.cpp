// An application as the SingleInstance suite starts it, reporting on standard output:
//   zqtutil-test-single-instance <key> [<argument>...]
//     "primary" (then one JSON line {"arguments": [...], "folder": "..."} per message
//     received, until it is ended), "secondary" (then "confirmed" or
//     "unconfirmed" for the handing over of its arguments, with ZQTUTIL_TEST_TIMEOUT_MS,
//     5000 by default), or "alone: <reason>";
//   zqtutil-test-single-instance --connect <server> [<argument>...]
//     a peer of its own that sends a well-formed message straight to the socket <server>:
//     "unreachable", "confirmed" or "unconfirmed".
#include <Util/SingleInstance.h>

#include "Util/SingleInstanceMessage_p.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>

#include <cstdio>

namespace {

void report(const QByteArray& line)
{
    std::fprintf(stdout, "%s\n", line.constData());
    std::fflush(stdout);
}

int connectDirectly(const QString& server, const QStringList& arguments)
{
    QLocalSocket socket;
    socket.connectToServer(server);
    if (!socket.waitForConnected(5000)) {
        report("unreachable");
        return 0;
    }
    // Straight away: the primary's greeting is read with its answer.
    socket.write(Zelvan::Util::SingleInstanceMessage::Encode({arguments, QDir::currentPath(), QString()}));
    socket.waitForBytesWritten(5000);
    QByteArray answer;
    while (answer.size() < 2 && (socket.bytesAvailable() > 0 || socket.waitForReadyRead(5000)))
        answer += socket.read(2 - answer.size());
    using namespace Zelvan::Util::SingleInstanceMessage;
    const char expected[] = {s_accepted, s_confirmation};
    const bool confirmed = answer == QByteArray(expected, int(sizeof expected));
    report(confirmed ? "confirmed" : "unconfirmed");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.size() >= 2 && arguments[0] == "--connect")
        return connectDirectly(arguments[1], arguments.mid(2));
    if (arguments.isEmpty())
        return 2;
    const QString key = arguments.takeFirst();

    Zelvan::Util::SingleInstance instance(key);
    if (!instance.errorString().isEmpty()) {
        report("alone: " + instance.errorString().toUtf8());
        return 0;
    }
    if (!instance.isPrimary()) {
        report("secondary");
        const int timeoutMs = qEnvironmentVariableIsSet("ZQTUTIL_TEST_TIMEOUT_MS")
            ? qEnvironmentVariableIntValue("ZQTUTIL_TEST_TIMEOUT_MS")
            : 5000;
        report(instance.sendToPrimary(arguments, timeoutMs) ? "confirmed" : "unconfirmed");
        return 0;
    }
    QObject::connect(
        &instance, &Zelvan::Util::SingleInstance::received, [](const QStringList& received, const QString& folder) {
            const QJsonObject message{{"arguments", QJsonArray::fromStringList(received)}, {"folder", folder}};
            report(QJsonDocument(message).toJson(QJsonDocument::Compact));
        });
    report("primary");
    return application.exec();
}
