#pragma once

// What Util/SingleInstance.cpp asks of the system; Platforms/win/SingleInstance.cpp and
// Platforms/linux/SingleInstance.cpp answer.

#include <QString>

#include <memory>

QT_BEGIN_NAMESPACE
class QLocalServer;
class QLocalSocket;
class QWidget;
QT_END_NAMESPACE

namespace Zelvan::Util::Backend {

// The lock that makes its holder the primary of a key; each backend defines what it holds.
class InstanceLock;

struct InstanceLockDeleter
{
    void operator()(InstanceLock* lock) const;
};

using InstanceLockHandle = std::unique_ptr<InstanceLock, InstanceLockDeleter>;

struct Election
{
    // Held by the primary; null in a secondary, and when no election could be held.
    InstanceLockHandle lock;
    // Where the primary listens: a name for QLocalServer::listen and
    // QLocalSocket::connectToServer.
    QString serverName;
    // Why no election could be held; empty when one was.
    QString failure;
};

// Takes part in the election of `key` for this user (and session).
Election Elect(const QString& key);

// Makes `server` admit this user alone before it listens on `name`, and clears what an
// earlier primary left there; false if it cannot.
bool PrepareServer(QLocalServer& server, const QString& name);

// Whether the process at the other end of a connected socket runs as this user (and in
// this session): the secondary's for the primary, the primary's for a secondary.
bool PeerIsSameUser(const QLocalSocket& socket, bool peerIsServer);

// In a secondary, connected to the primary: lets the primary bring its window forward.
void AllowForeground(const QLocalSocket& toPrimary);

// What the desktop gave this process for bringing a window forward; empty for nothing.
QString ActivationToken();

// In the primary: hands `token` from a secondary to the desktop for the activation of
// `window` that follows.
void PrepareActivation(QWidget* window, const QString& token);

} // namespace Zelvan::Util::Backend
