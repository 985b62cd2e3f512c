// Idle sleep held off by the login manager on the system bus, or inside a Flatpak sandbox
// by the Inhibit portal on the session bus.
#include "Util/Platforms/SleepBlockerBackend_p.h"

#include "Util/Platforms/linux/Portal_p.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>

#include <optional>

namespace Zelvan::Util::Backend {

// One of the two: the login manager keeps the block while any copy of the descriptor is
// open; the portal keeps it until its request is closed.
class SleepBlock
{
public:
    explicit SleepBlock(QDBusUnixFileDescriptor descriptor) : m_descriptor(std::move(descriptor)) {}
    explicit SleepBlock(QDBusObjectPath request) : m_request(std::move(request)) {}
    ~SleepBlock()
    {
        if (m_request)
            Portal::Close(*m_request);
    }

    SleepBlock(const SleepBlock&) = delete;
    SleepBlock& operator=(const SleepBlock&) = delete;

private:
    QDBusUnixFileDescriptor m_descriptor; // closes its copy when it goes
    std::optional<QDBusObjectPath> m_request;
};

void SleepBlockDeleter::operator()(SleepBlock* block) const
{
    delete block;
}

namespace {

// As for power: the login manager on the system bus, never anything else.
constexpr int s_logindTimeoutMs = 5000;
// The portal's flags: 4 suspend, 8 idle.
constexpr uint s_suspendAndIdle = 4 | 8;

SleepBlockHandle blockThroughLoginManager(const QString& reason)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.login1"),
        QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager"),
        QStringLiteral("Inhibit"));
    call.setArguments(
        {QStringLiteral("sleep:idle"), QCoreApplication::applicationName(), reason, QStringLiteral("block")});
    const QDBusMessage reply = QDBusConnection::systemBus().call(call, QDBus::Block, s_logindTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage)
        return nullptr;
    auto descriptor = reply.arguments().value(0).value<QDBusUnixFileDescriptor>();
    if (!descriptor.isValid())
        return nullptr;
    return SleepBlockHandle(new SleepBlock(std::move(descriptor)));
}

SleepBlockHandle blockThroughPortal(const QString& reason)
{
    std::optional<QDBusObjectPath> request = Portal::Open(QStringLiteral("org.freedesktop.portal.Inhibit"),
        QStringLiteral("Inhibit"), {QString(), s_suspendAndIdle}, {{QStringLiteral("reason"), reason}});
    if (!request)
        return nullptr;
    return SleepBlockHandle(new SleepBlock(std::move(*request)));
}

} // namespace

SleepBlockHandle BlockSleep(const QString& reason)
{
    return InFlatpakSandbox() ? blockThroughPortal(reason) : blockThroughLoginManager(reason);
}

} // namespace Zelvan::Util::Backend
