// zqtutil-test-fake-dbus-service: a stand-in for a desktop service on a private bus.
//
//   --bus session|system       which bus to join (its address comes from the environment)
//   --service NAME             the well-known name to own
//   --path PATH                the object path to serve
//   --interface NAME           the interface whose calls are answered
//   --record FILE              one JSON line per call: {"member": ..., "arguments": [...]}
//   --reply MEMBER=TYPE:VALUE  answer MEMBER with one value (TYPE s, b, i or u); others get an empty reply
//   --error MEMBER=ERROR       answer MEMBER with the D-Bus error ERROR
//   --delay MEMBER=MS          answer MEMBER (as the other options say) MS milliseconds
//                              after the call, which is recorded at once
//   --descriptor MEMBER        answer MEMBER with the write end of a new pipe, and record
//                              {"event": "descriptor closed", "member": MEMBER} once
//                              every copy of it is closed
//   --request MEMBER=JSON      answer MEMBER as a desktop portal does: with the handle of a
//                              request (its path made from the caller's name and the
//                              "handle_token" option), then, if JSON has "response", the
//                              request's Response signal with it and JSON's "results"
//                              (after "delayMs"); with "vanish": true the service leaves
//                              the bus instead. Calls of org.freedesktop.portal.Request
//                              below --path (Close) are answered and recorded too.
//
// Prints "ready" on standard output once the name is owned.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

QJsonValue toJson(const QVariant& value)
{
    if (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        return toJson(value.value<QDBusVariant>().variant());
    if (value.userType() == qMetaTypeId<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    if (value.userType() == qMetaTypeId<QDBusUnixFileDescriptor>()) {
        // What the descriptor names, as this process sees it.
        const QString link =
            QStringLiteral("/proc/self/fd/%1").arg(value.value<QDBusUnixFileDescriptor>().fileDescriptor());
        return QFile::symLinkTarget(link);
    }
    if (value.userType() == qMetaTypeId<QDBusArgument>()) {
        // Arrays and dictionaries arrive unconverted: string arrays and the portals'
        // options (a{sv}) are the ones these services take.
        const QDBusArgument argument = value.value<QDBusArgument>();
        if (argument.currentType() == QDBusArgument::MapType) {
            QVariantMap map;
            argument >> map;
            QJsonObject object;
            for (auto entry = map.cbegin(); entry != map.cend(); ++entry)
                object.insert(entry.key(), toJson(entry.value()));
            return object;
        }
        QStringList list;
        argument >> list;
        return QJsonArray::fromStringList(list);
    }
    return QJsonValue::fromVariant(value);
}

const QString s_requestInterface = QStringLiteral("org.freedesktop.portal.Request");

class RecordingObject : public QDBusVirtualObject
{
public:
    QString interface;
    QString recordFile;
    QMap<QString, QVariant> replies;
    QMap<QString, QString> errors;
    QStringList descriptors;
    QMap<QString, QJsonObject> requests;
    QMap<QString, int> delaysMs;
    QString path;

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        const bool ofRequest = message.interface() == s_requestInterface && message.path() != path;
        if (message.type() != QDBusMessage::MethodCallMessage || (message.interface() != interface && !ofRequest))
            return false;
        QJsonArray arguments;
        for (const QVariant& argument : message.arguments())
            arguments.append(toJson(argument));
        // Written out before the reply, so that a caller that saw the reply finds the call.
        record({{"member", message.member()}, {"path", message.path()}, {"arguments", arguments}});
        const int delayMs = delaysMs.value(message.member());
        const auto send = [this, connection, delayMs](const QDBusMessage& answer) {
            if (delayMs <= 0)
                connection.send(answer);
            else
                QTimer::singleShot(delayMs, this, [connection, answer] { QDBusConnection(connection).send(answer); });
        };
        if (ofRequest)
            send(message.createReply());
        else if (errors.contains(message.member()))
            send(message.createErrorReply(errors.value(message.member()), "refused by the test"));
        else if (replies.contains(message.member()))
            send(message.createReply(replies.value(message.member())));
        else if (descriptors.contains(message.member()))
            send(message.createReply(QVariant::fromValue(pipeWatchedUntilClosed(message.member()))));
        else if (requests.contains(message.member()))
            answerAsAPortal(message, connection, requests.value(message.member()));
        else
            send(message.createReply());
        return true;
    }

private:
    void record(const QJsonObject& line)
    {
        QFile file(recordFile);
        if (file.open(QIODevice::Append))
            file.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
    }

    // The write end of a new pipe; its read end sees the end of the file once the caller
    // has closed every copy.
    QDBusUnixFileDescriptor pipeWatchedUntilClosed(const QString& member)
    {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return {};
        const QDBusUnixFileDescriptor writeEnd(ends[1]); // a copy of its own
        ::close(ends[1]);
        const int readEnd = ends[0];
        auto* watch = new QSocketNotifier(readEnd, QSocketNotifier::Read, this);
        connect(watch, &QSocketNotifier::activated, this, [this, watch, readEnd, member] {
            char byte;
            if (::read(readEnd, &byte, 1) > 0)
                return;
            watch->setEnabled(false);
            ::close(readEnd);
            record({{"event", "descriptor closed"}, {"member", member}});
        });
        return writeEnd;
    }

    void answerAsAPortal(const QDBusMessage& message, const QDBusConnection& connection, const QJsonObject& answer)
    {
        static int s_untokened = 0;
        QString token;
        if (!message.arguments().isEmpty()) {
            const QVariant options = message.arguments().last();
            if (options.userType() == qMetaTypeId<QDBusArgument>()
                && options.value<QDBusArgument>().currentType() == QDBusArgument::MapType) {
                QVariantMap map;
                options.value<QDBusArgument>() >> map;
                token = map.value("handle_token").toString();
            }
        }
        if (token.isEmpty())
            token = QStringLiteral("untokened%1").arg(++s_untokened);
        const QString sender = message.service().mid(1).replace('.', '_');
        const QString request = path + "/request/" + sender + '/' + token;
        connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));

        if (answer.value("vanish").toBool()) {
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            return;
        }
        if (!answer.contains("response"))
            return;
        QDBusMessage response = QDBusMessage::createSignal(request, s_requestInterface, "Response");
        response << uint(answer.value("response").toInt()) << answer.value("results").toObject().toVariantMap();
        QTimer::singleShot(answer.value("delayMs").toInt(), this,
            [connection, response] { QDBusConnection(connection).send(response); });
    }
};

QVariant parseValue(const QString& typed)
{
    const QString type = typed.section(':', 0, 0);
    const QString text = typed.section(':', 1);
    if (type == "b")
        return text == "true";
    if (type == "i")
        return text.toInt();
    if (type == "u")
        return text.toUInt();
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption bus("bus", "session or system", "bus", "session");
    const QCommandLineOption service("service", "name to own", "name");
    const QCommandLineOption path("path", "object path", "path");
    const QCommandLineOption interface("interface", "interface", "name");
    const QCommandLineOption record("record", "record file", "file");
    const QCommandLineOption reply("reply", "MEMBER=TYPE:VALUE", "reply");
    const QCommandLineOption error("error", "MEMBER=ERROR", "error");
    const QCommandLineOption descriptor("descriptor", "MEMBER", "member");
    const QCommandLineOption request("request", "MEMBER=JSON", "request");
    const QCommandLineOption delay("delay", "MEMBER=MS", "delay");
    parser.addOptions({bus, service, path, interface, record, reply, error, descriptor, request, delay});
    parser.process(application);

    RecordingObject object;
    object.interface = parser.value(interface);
    object.recordFile = parser.value(record);
    object.path = parser.value(path);
    object.descriptors = parser.values(descriptor);
    for (const QString& entry : parser.values(request)) {
        object.requests.insert(
            entry.section('=', 0, 0), QJsonDocument::fromJson(entry.section('=', 1).toUtf8()).object());
    }
    for (const QString& entry : parser.values(reply))
        object.replies.insert(entry.section('=', 0, 0), parseValue(entry.section('=', 1)));
    for (const QString& entry : parser.values(error))
        object.errors.insert(entry.section('=', 0, 0), entry.section('=', 1));
    for (const QString& entry : parser.values(delay))
        object.delaysMs.insert(entry.section('=', 0, 0), entry.section('=', 1).toInt());

    QDBusConnection connection =
        parser.value(bus) == "system" ? QDBusConnection::systemBus() : QDBusConnection::sessionBus();
    // Portals make their requests below their own path.
    const QDBusConnection::VirtualObjectRegisterOption tree =
        object.requests.isEmpty() ? QDBusConnection::SingleNode : QDBusConnection::SubPath;
    if (!connection.registerVirtualObject(parser.value(path), &object, tree)
        || !connection.registerService(parser.value(service))) {
        std::fprintf(stderr, "fake service: cannot serve %s: %s\n", qPrintable(parser.value(service)),
            qPrintable(connection.lastError().message()));
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return application.exec();
}
