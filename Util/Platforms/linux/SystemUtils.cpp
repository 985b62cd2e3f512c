#include "Util/Platforms/SystemUtilsBackend_p.h"

#include "Util/Platforms/linux/WaylandInputRegion_p.h"
#include "Util/Platforms/linux/X11InputShape_p.h"
#include "Util/WindowSystem_p.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>

#include <limits>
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
    switch (CurrentWindowSystem()) {
    case WindowSystem::X11:
        return X11::InputPassesThrough(windowId);
    case WindowSystem::Wayland:
        return Wayland::InputPassesThrough(windowId);
    case WindowSystem::Other:
        break;
    }
    return false;
}

void SetInputPassesThrough(unsigned int windowId, bool passThrough)
{
    switch (CurrentWindowSystem()) {
    case WindowSystem::X11:
        X11::SetInputPassesThrough(windowId, passThrough);
        break;
    case WindowSystem::Wayland:
        Wayland::SetInputPassesThrough(windowId, passThrough);
        break;
    case WindowSystem::Other:
        break;
    }
}

void RemoveDropShadow(unsigned int)
{
    // Neither X11 nor Wayland windows have a shadow style of their own: the compositor
    // (or the client's own decoration) draws shadows.
}

} // namespace Zelvan::Util::Backend
