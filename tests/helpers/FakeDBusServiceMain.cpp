// zqtutil-test-fake-dbus-service: a stand-in for a desktop service on a private bus.
//
//   --bus session|system       which bus to join (its address comes from the environment)
//   --service NAME             the well-known name to own
//   --path PATH                the object path to serve
//   --interface NAME           the interface whose calls are answered
//   --record FILE              one JSON line per call: {"member": ..., "arguments": [...]}
//   --reply MEMBER=TYPE:VALUE  answer MEMBER with one value (TYPE s, b, i or u); others get an empty reply
//   --error MEMBER=ERROR       answer MEMBER with the D-Bus error ERROR
//
// Prints "ready" on standard output once the name is owned.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace {

QJsonValue toJson(const QVariant& value)
{
    if (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        return toJson(value.value<QDBusVariant>().variant());
    if (value.userType() == qMetaTypeId<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    if (value.userType() == qMetaTypeId<QDBusArgument>()) {
        // Arrays arrive unconverted; string arrays are the only ones these services take.
        QStringList list;
        value.value<QDBusArgument>() >> list;
        return QJsonArray::fromStringList(list);
    }
    return QJsonValue::fromVariant(value);
}

class RecordingObject : public QDBusVirtualObject
{
public:
    QString interface;
    QString recordFile;
    QMap<QString, QVariant> replies;
    QMap<QString, QString> errors;

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.type() != QDBusMessage::MethodCallMessage || message.interface() != interface)
            return false;
        QJsonArray arguments;
        for (const QVariant& argument : message.arguments())
            arguments.append(toJson(argument));
        {
            // Written out before the reply, so that a caller that saw the reply finds the call.
            QFile record(recordFile);
            if (record.open(QIODevice::Append)) {
                const QJsonObject call{{"member", message.member()}, {"arguments", arguments}};
                record.write(QJsonDocument(call).toJson(QJsonDocument::Compact) + '\n');
            }
        }
        if (errors.contains(message.member()))
            connection.send(message.createErrorReply(errors.value(message.member()), "refused by the test"));
        else if (replies.contains(message.member()))
            connection.send(message.createReply(replies.value(message.member())));
        else
            connection.send(message.createReply());
        return true;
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
    parser.addOptions({bus, service, path, interface, record, reply, error});
    parser.process(application);

    RecordingObject object;
    object.interface = parser.value(interface);
    object.recordFile = parser.value(record);
    for (const QString& entry : parser.values(reply))
        object.replies.insert(entry.section('=', 0, 0), parseValue(entry.section('=', 1)));
    for (const QString& entry : parser.values(error))
        object.errors.insert(entry.section('=', 0, 0), entry.section('=', 1));

    QDBusConnection connection =
        parser.value(bus) == "system" ? QDBusConnection::systemBus() : QDBusConnection::sessionBus();
    if (!connection.registerVirtualObject(parser.value(path), &object)
        || !connection.registerService(parser.value(service))) {
        std::fprintf(stderr, "fake service: cannot serve %s: %s\n", qPrintable(parser.value(service)),
            qPrintable(connection.lastError().message()));
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return application.exec();
}
