#include "Util/Platforms/SystemUtilsBackend.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>
#include <QX11Info>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <sys/types.h>
#include <unistd.h>

namespace Zelvan::Util::Backend {

namespace {

// Power goes through the login manager on the system bus, and only there: a test or a
// sandbox that points DBUS_SYSTEM_BUS_ADDRESS elsewhere must never reach the real one.
constexpr int logindTimeoutMs = 5000;

QDBusMessage callLogind(const QString& member, const QVariantList& arguments = {})
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.login1"),
        QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager"), member);
    call.setArguments(arguments);
    return QDBusConnection::systemBus().call(call, QDBus::Block, logindTimeoutMs);
}

QString logindMember(PowerAction action)
{
    return action == PowerAction::Hibernate ? QStringLiteral("Hibernate") : QStringLiteral("PowerOff");
}

struct FreeDeleter
{
    void operator()(void* pointer) const { std::free(pointer); }
};
template <class T>
using XcbReply = std::unique_ptr<T, FreeDeleter>;

// Qt's own connection, so that requests are ordered after Qt's creation of the window;
// null without X11 or without the shape extension.
xcb_connection_t* shapeConnection()
{
    if (!QX11Info::isPlatformX11())
        return nullptr;
    xcb_connection_t* connection = QX11Info::connection();
    if (!connection)
        return nullptr;
    const xcb_query_extension_reply_t* shape = xcb_get_extension_data(connection, &xcb_shape_id);
    return shape && shape->present ? connection : nullptr;
}

} // namespace

QString ProcessExecutablePath(unsigned long processId)
{
    // Larger identifiers would wrap around to some other process.
    if (processId > static_cast<unsigned long>(std::numeric_limits<pid_t>::max()))
        return {};
    const std::string link = "/proc/" + std::to_string(processId) + "/exe";
    std::string target(256, '\0');
    for (;;) {
        const ssize_t length = readlink(link.c_str(), target.data(), target.size());
        if (length < 0)
            return {};
        if (static_cast<size_t>(length) < target.size())
            return QFile::decodeName(QByteArray(target.data(), static_cast<int>(length)));
        target.resize(target.size() * 2); // readlink cuts silently: try again with more room
    }
}

bool MayStartPowerAction(PowerAction action)
{
    const QDBusMessage reply = callLogind("Can" + logindMember(action));
    return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toString() == "yes";
}

bool StartPowerAction(PowerAction action)
{
    // false: logind must not ask the user for authentication.
    return callLogind(logindMember(action), {false}).type() == QDBusMessage::ReplyMessage;
}

bool InputPassesThrough(unsigned int windowId)
{
    xcb_connection_t* connection = shapeConnection();
    if (!connection)
        return false;
    xcb_generic_error_t* error = nullptr;
    const XcbReply<xcb_shape_get_rectangles_reply_t> reply(xcb_shape_get_rectangles_reply(
        connection, xcb_shape_get_rectangles(connection, windowId, XCB_SHAPE_SK_INPUT), &error));
    std::free(error);
    // An empty input region: the pointer never lands on the window.
    return reply && reply->rectangles_len == 0;
}

void SetInputPassesThrough(unsigned int windowId, bool passThrough)
{
    xcb_connection_t* connection = shapeConnection();
    if (!connection)
        return;
    // The checked forms keep a bad window's error away from Qt's event handler, and the
    // round trip makes the change take effect before returning.
    const xcb_void_cookie_t cookie = passThrough
        ? xcb_shape_rectangles_checked(
            connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, windowId, 0, 0, 0, nullptr)
        : xcb_shape_mask_checked(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, windowId, 0, 0, XCB_PIXMAP_NONE);
    std::free(xcb_request_check(connection, cookie));
}

void RemoveDropShadow(unsigned int)
{
    // X11 windows have no shadow style of their own: the compositor draws shadows.
}

} // namespace Zelvan::Util::Backend
