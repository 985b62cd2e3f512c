#pragma once

/// @file
/// Arbitration of something only one party may use at a time.

#include <Util/ZQtUtilExport.h>

#include <QObject>
#include <QPointer>

/// Arbitrates something only one party may use at a time: it records its current client
/// (any QObject, normally an ExclusiveClient) and announces every change. It keeps no queue
/// of waiting clients and does not watch its client's lifetime: an object made current with
/// setClient must be cleared before it is destroyed (ExclusiveClient does this itself).
/// Service and clients are used on one thread. A receiver of clientAboutToBeChanged may
/// destroy the service or the client about to become current (the change then ends there,
/// with no current client), or make another client current, which then stays current.
class ZQTUTIL_EXPORT ExclusiveService : public QObject
{
    Q_OBJECT
public:
    /// A service without client, owned by `parent` when it is not null.
    explicit ExclusiveService(QObject* parent = nullptr);
    /// Emits nothing; its clients detach by themselves.
    ~ExclusiveService() override;

    /// The current client, or null. Null during clientAboutToBeChanged.
    QObject* currentClient() const;

public Q_SLOTS:
    /// Makes `client` (null: none) the current client. Setting the current client again
    /// does nothing; otherwise clientAboutToBeChanged(old, client) is emitted, then the
    /// client is stored and clientChanged(client) is emitted.
    void setClient(QObject* client);

Q_SIGNALS:
    /// The current client is about to change from `from` to `to` (either may be null).
    void clientAboutToBeChanged(QObject* from, QObject* to);
    /// `client` (null: none) has become the current client.
    void clientChanged(QObject* client);

private:
    QObject* m_client = nullptr;
};

/// A party's handle on an ExclusiveService: use() takes the service, finalize() gives it
/// back, and the signals tell the party what happened:
/// - acquired(): this client became the current client;
/// - finished(): it stopped being current by itself (finalize, setService, destruction);
/// - intercepted(): another party replaced or cleared it (use, setClient, breakAll);
/// - released(): it stopped being current for either reason; emitted, with its receivers,
///   before the users' receivers of finished() and intercepted() run;
/// - otherClientAppeared(): some other object became current while this one was not.
/// Reactions to changes this client causes itself while it is giving the service back, or
/// while it is reacting to a change, are suppressed (so a receiver of finished() may call
/// use() on another client without this one reporting that). A receiver of any of these
/// signals may destroy the client, another client or the service: the rest of the change
/// is skipped for what went.
class ZQTUTIL_EXPORT ExclusiveClient : public QObject
{
    Q_OBJECT
public:
    /// `service` may be null (a detached client).
    explicit ExclusiveClient(ExclusiveService* service, QObject* parent = nullptr);
    /// Gives the service back (finished(), released()) if this client is current.
    ~ExclusiveClient() override;

    /// Leaves the old service (giving it back, with finished(), if current) and competes
    /// for `service` from now on, idle; null detaches.
    void setService(ExclusiveService* service);

    /// True when the service is alive and this client is its current client.
    bool isInUse() const;

public Q_SLOTS:
    /// Becomes the current client; nothing if it already is or has no service.
    void use();
    /// Stops being the current client; nothing if it is not current.
    void finalize();
    /// Clears the service's current client, whoever it is; its holder is intercepted.
    void breakAll();

Q_SIGNALS:
    /// This client became the current client.
    void acquired();
    /// This client stopped being current, for either reason below; emitted first.
    void released();
    /// Another party replaced or cleared this client.
    void intercepted();
    /// This client stopped being current by itself.
    void finished();
    /// Some other object became current while this one was not.
    void otherClientAppeared();

protected Q_SLOTS:
    /// The service's clientAboutToBeChanged: emits intercepted() or otherClientAppeared().
    void onClientAboutToBeChanged(QObject* from, QObject* to);

private:
    void giveBack(ExclusiveService* service);

    // Null by itself once the service is destroyed.
    QPointer<ExclusiveService> m_service;
    bool m_notifying = false;
};
