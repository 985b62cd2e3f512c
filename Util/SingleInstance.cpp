#include "Util/SingleInstance.h"

#include "Util/Platforms/SingleInstanceBackend_p.h"
#include "Util/SingleInstanceMessage_p.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <memory>

namespace Zelvan::Util {

namespace {

// A peer gets this long from its connection to the end of its message.
constexpr int s_messageTimeoutMs = 5000;
// Between attempts to reach a primary that is still opening its channel.
constexpr int s_retryMs = 50;
// How long a secondary waits for the primary to take its connection before it connects
// again.
constexpr int s_acceptMs = 500;

using SingleInstanceMessage::Message;
using SingleInstanceMessage::Reader;

void drop(QLocalSocket* peer)
{
    peer->abort();
    peer->deleteLater();
}

// Reads one byte from `socket` within `timeoutMs`; true if it is `expected`.
bool ReadByte(QLocalSocket& socket, char expected, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(int(std::max<qint64>(deadline.remainingTime(), 0))))
            return false;
    }
    char byte = 0;
    return socket.getChar(&byte) && byte == expected;
}

} // namespace

class ZQTUTIL_NO_EXPORT SingleInstance::Impl
{
public:
    Impl(SingleInstance* owner, const QString& key) : q(owner), election(Backend::Elect(key))
    {
        if (!election.failure.isEmpty()) {
            failure = election.failure;
            return;
        }
        if (!election.lock)
            return;
        server = std::make_unique<QLocalServer>();
        if (!Backend::PrepareServer(*server, election.serverName) || !server->listen(election.serverName)) {
            failure = QCoreApplication::translate(
                "Zelvan::Util::SingleInstance", "Cannot open the channel for other instances: %1")
                          .arg(server->errorString());
            server.reset();
            return;
        }
        QObject::connect(server.get(), &QLocalServer::newConnection, q, [this] { accept(); });
    }

    bool isPrimary() const { return election.lock || !failure.isEmpty(); }

    void accept()
    {
        while (QLocalSocket* peer = server->nextPendingConnection()) {
            if (!Backend::PeerIsSameUser(*peer, false)) {
                drop(peer);
                continue;
            }
            peer->write(&SingleInstanceMessage::s_accepted, 1);
            // The reader goes with the connection that holds it.
            auto reader = std::make_shared<Reader>();
            auto* deadline = new QTimer(peer);
            deadline->setSingleShot(true);
            QObject::connect(deadline, &QTimer::timeout, peer, [peer] { drop(peer); });
            deadline->start(s_messageTimeoutMs);
            QObject::connect(peer, &QLocalSocket::readyRead, peer, [this, peer, reader] { read(peer, *reader); });
            QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            read(peer, *reader);
        }
    }

    // Takes what the peer sent, no more than its message needs.
    void read(QLocalSocket* peer, Reader& reader)
    {
        while (reader.status() == Reader::Status::NeedMore && peer->bytesAvailable() > 0)
            reader.feed(peer->read(std::min<qint64>(reader.wanted(), peer->bytesAvailable())));
        if (reader.status() == Reader::Status::NeedMore)
            return;
        if (reader.status() == Reader::Status::Malformed) {
            drop(peer);
            return;
        }
        // The reader is done: whatever else the peer sends is never read. The peer gets its
        // confirmation and closes the connection itself once it has read it, or is dropped at
        // its deadline: a pipe's server on Windows that disconnects first throws away what
        // the peer has not read yet.
        const Message message = reader.message();
        QObject::disconnect(peer, &QLocalSocket::readyRead, nullptr, nullptr);
        peer->setReadBufferSize(1);
        peer->write(&SingleInstanceMessage::s_confirmation, 1);
        // Later, once the peer is done with: a receiver may destroy this object.
        QMetaObject::invokeMethod(
            q,
            [this, message] {
                activationToken = message.activationToken;
                Q_EMIT q->received(message.arguments, message.workingFolder);
            },
            Qt::QueuedConnection);
    }

    SingleInstance* const q;
    Backend::Election election;
    std::unique_ptr<QLocalServer> server;
    QString failure;
    // From the last message, for raiseWindow().
    QString activationToken;
};

SingleInstance::SingleInstance(const QString& key, QObject* parent)
    : QObject(parent), m_impl(new Impl(this, key.isEmpty() ? QCoreApplication::applicationName() : key))
{}

SingleInstance::~SingleInstance()
{
    delete m_impl;
}

bool SingleInstance::isPrimary() const
{
    return m_impl->isPrimary();
}

QString SingleInstance::errorString() const
{
    return m_impl->failure;
}

QString SingleInstance::serverName() const
{
    return m_impl->failure.isEmpty() ? m_impl->election.serverName : QString();
}

bool SingleInstance::sendToPrimary(const QStringList& arguments, int timeoutMs)
{
    if (isPrimary())
        return false;
    const QByteArray bytes =
        SingleInstanceMessage::Encode({arguments, QDir::currentPath(), Backend::ActivationToken()});
    if (bytes.isEmpty())
        return false;
    const QDeadlineTimer deadline(std::max(timeoutMs, 0));
    const auto remaining = [&deadline] { return int(std::max<qint64>(deadline.remainingTime(), 0)); };
    QLocalSocket primary;
    for (;;) {
        primary.connectToServer(m_impl->election.serverName);
        if (primary.waitForConnected(remaining())) {
            if (!Backend::PeerIsSameUser(primary, true))
                return false;
            // The message goes only to a primary that took the connection, so that it
            // arrives once. A connection it has not taken in a while is made again: a local
            // server may miss one (Qt 6's does now and then under Wine), and sees those it
            // missed when the next comes.
            if (ReadByte(primary, SingleInstanceMessage::s_accepted, std::min(s_acceptMs, remaining())))
                break;
        } else {
            // The primary has won but may not listen yet.
            QThread::msleep(ulong(std::min(s_retryMs, remaining())));
        }
        if (deadline.hasExpired())
            return false;
        primary.abort();
    }
    Backend::AllowForeground(primary);
    primary.write(bytes);
    while (primary.bytesToWrite() > 0) {
        if (!primary.waitForBytesWritten(remaining()))
            return false;
    }
    return ReadByte(primary, SingleInstanceMessage::s_confirmation, remaining());
}

void SingleInstance::raiseWindow(QWidget* window)
{
    if (!window)
        return;
    // A token serves one activation.
    Backend::PrepareActivation(window, std::exchange(m_impl->activationToken, QString()));
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace Zelvan::Util
