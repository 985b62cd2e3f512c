#include "Util/Platforms/linux/Portal_p.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QEventLoop>
#include <QFileInfo>
#include <QObject>
#include <QTimer>

#include <atomic>

namespace Zelvan::Util::Backend {

namespace {

const QString s_service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString s_path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString s_requestInterface = QStringLiteral("org.freedesktop.portal.Request");
// A call only registers its request: the portal replies at once, and asks the user later.
constexpr int s_callTimeoutMs = 5000;

QString newToken()
{
    // The counter is shared by all threads and gives each request of this process its own path;
    // the first token is "zqtutil1".
    static std::atomic<unsigned> s_count{0};
    return QStringLiteral("zqtutil%1").arg(++s_count);
}

// Where the portal puts the request of `token` made on `bus`: the request path, the
// caller's unique name without its colon and with its dots as underscores, the token.
QString requestPath(const QDBusConnection& bus, const QString& token)
{
    // A caller named ":1.42" with token "zqtutil1" gets the path ending in
    // "/request/1_42/zqtutil1".
    const QString sender = bus.baseService().mid(1).replace('.', '_');
    return s_path + QStringLiteral("/request/") + sender + '/' + token;
}

QDBusMessage callPortal(const QDBusConnection& bus, const QString& interface, const QString& method,
    const QVariantList& arguments, const QVariantMap& options)
{
    QDBusMessage call = QDBusMessage::createMethodCall(s_service, s_path, interface, method);
    // The options are wrapped in a list so that the whole map is appended as one last argument.
    call.setArguments(arguments + QVariantList{options});
    return bus.call(call, QDBus::Block, s_callTimeoutMs);
}

QString handleOf(const QDBusMessage& reply)
{
    // A reply without arguments, or with a first one of another type, gives an empty path, which
    // callers treat as failure.
    return reply.arguments().value(0).value<QDBusObjectPath>().path();
}

} // namespace

namespace Portal {

// Catches the Response signal of one request and ends the local loop that waits for it.
class ResponseWaiter : public QObject
{
    Q_OBJECT
public:
    explicit ResponseWaiter(const QDBusConnection& bus) : m_bus(bus) {}

    void listen(const QString& request)
    {
        // One request is listened to at a time: moving to another path drops the old subscription
        // first.
        if (!m_request.isEmpty())
            m_bus.disconnect(s_service, m_request, s_requestInterface, QStringLiteral("Response"), this,
                SLOT(onResponse(uint, QVariantMap)));
        m_request = request;
        m_bus.connect(s_service, m_request, s_requestInterface, QStringLiteral("Response"), this,
            SLOT(onResponse(uint, QVariantMap)));
    }

    // Needed beside the code, because response starts at 0, which is also the code for success.
    bool answered = false;
    uint response = 0;
    QVariantMap results;
    QEventLoop loop;

private slots:
    void onResponse(uint code, const QVariantMap& values)
    {
        answered = true;
        response = code;
        results = values;
        loop.quit();
    }

private:
    QDBusConnection m_bus;
    QString m_request;
};

// Blocks the caller in a nested event loop, so timers and other events of this thread still run
// and may re-enter the caller's code.
Answer Ask(const QString& interface, const QString& method, const QVariantList& arguments, QVariantMap options)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return {};
    const QString token = newToken();
    options.insert(QStringLiteral("handle_token"), token);
    // Listening before the call: the response may follow the reply at once.
    ResponseWaiter waiter(bus);
    waiter.listen(requestPath(bus, token));
    // If the portal leaves the bus no response can come; this ends the wait at once instead of at
    // the timeout.
    QDBusServiceWatcher portalWatch(s_service, bus, QDBusServiceWatcher::WatchForUnregistration);
    QObject::connect(&portalWatch, &QDBusServiceWatcher::serviceUnregistered, &waiter.loop, &QEventLoop::quit);

    const QDBusMessage reply = callPortal(bus, interface, method, arguments, options);
    if (reply.type() != QDBusMessage::ReplyMessage)
        return {IsUnserved(reply) ? Outcome::Unavailable : Outcome::Refused, {}};
    const QString request = handleOf(reply);
    if (request.isEmpty())
        return {Outcome::Refused, {}};
    // Portals older than the handle token choose the path themselves.
    if (request != requestPath(bus, token))
        waiter.listen(request);

    // The loop is the timer's context object, so a timer still pending when the function returns
    // is dropped with it.
    QTimer::singleShot(s_answerTimeoutMs, &waiter.loop, &QEventLoop::quit);
    // Mouse and keyboard events are held back until the loop ends, so the user cannot start
    // another action from inside this call.
    waiter.loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!waiter.answered) {
        // Reached on timeout or loss of the portal. Closing the request takes down a dialog that
        // may still be open, so a late answer is not given to nobody.
        Close(QDBusObjectPath(request));
        return {Outcome::Refused, {}};
    }
    switch (waiter.response) {
    case 0:
        return {Outcome::Granted, waiter.results};
    case 1:
        return {Outcome::Cancelled, {}};
    default:
        return {Outcome::Refused, {}};
    }
}

// Does not wait for or report the user's answer, so no path has to be predicted: the handle in the
// reply is enough. The caller passes it to Close() to end the request.
std::optional<QDBusObjectPath> Open(
    const QString& interface, const QString& method, const QVariantList& arguments, QVariantMap options)
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return std::nullopt;
    options.insert(QStringLiteral("handle_token"), newToken());
    const QDBusMessage reply = callPortal(bus, interface, method, arguments, options);
    const QString request = reply.type() == QDBusMessage::ReplyMessage ? handleOf(reply) : QString();
    if (request.isEmpty())
        return std::nullopt;
    return QDBusObjectPath(request);
}

// The reply is ignored, so closing a request that has already ended does no harm.
void Close(const QDBusObjectPath& request)
{
    const QDBusMessage call =
        QDBusMessage::createMethodCall(s_service, request.path(), s_requestInterface, QStringLiteral("Close"));
    // Waited for, so that the request has ended when this returns.
    QDBusConnection::sessionBus().call(call, QDBus::Block, s_callTimeoutMs);
}

} // namespace Portal

// A reply that is not an error has no error type and gives false. Timeouts and lost connections
// count as unserved, while an error such as denied access does not, so it is taken as a refusal.
bool IsUnserved(const QDBusMessage& reply)
{
    switch (QDBusError(reply).type()) {
    case QDBusError::ServiceUnknown:
    case QDBusError::UnknownObject:
    case QDBusError::UnknownInterface:
    case QDBusError::UnknownMethod:
    case QDBusError::NoReply:
    case QDBusError::Timeout:
    case QDBusError::TimedOut:
    case QDBusError::Disconnected:
    case QDBusError::NoServer:
    case QDBusError::NoNetwork:
        return true;
    default:
        return false;
    }
}

bool InFlatpakSandbox()
{
    // The runtime folder's link is the one a sandbox's own programs (and Qt) look at too.
    static const bool s_sandboxed = QFileInfo::exists(QStringLiteral("/.flatpak-info"))
        || (qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")
            && QFileInfo::exists(qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/flatpak-info")));
    return s_sandboxed;
}

} // namespace Zelvan::Util::Backend

#include "Portal.moc"
