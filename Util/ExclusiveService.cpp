#include "Util/ExclusiveService.h"

namespace {

// Sets a client's flag for a scope, however it is left (a receiver may throw), and puts
// the old value back, unless a receiver destroyed the client meanwhile.
class ScopedFlag
{
public:
    ScopedFlag(QObject* owner, bool& flag) : m_owner(owner), m_flag(flag), m_old(flag) { flag = true; }
    ~ScopedFlag()
    {
        if (m_owner)
            m_flag = m_old;
    }
    ScopedFlag(const ScopedFlag&) = delete;
    ScopedFlag& operator=(const ScopedFlag&) = delete;

private:
    const QPointer<QObject> m_owner;
    bool& m_flag;
    const bool m_old;
};

} // namespace

ExclusiveService::ExclusiveService(QObject* parent) : QObject(parent) {}

ExclusiveService::~ExclusiveService() = default;

QObject* ExclusiveService::currentClient() const
{
    return m_client;
}

void ExclusiveService::setClient(QObject* client)
{
    if (client == m_client)
        return;
    QObject* const old = m_client;
    m_client = nullptr;
    const QPointer<ExclusiveService> self(this);
    const QPointer<QObject> newClient(client);
    emit clientAboutToBeChanged(old, client);
    // A receiver may have destroyed the service or the new client, or made another client
    // current meanwhile, which then stays.
    if (!self || m_client)
        return;
    if (client && !newClient) {
        if (old)
            emit clientChanged(nullptr);
        return;
    }
    m_client = client;
    emit clientChanged(client);
}

ExclusiveClient::ExclusiveClient(ExclusiveService* service, QObject* parent) : QObject(parent)
{
    setService(service);
    // Made here, before any user can connect, so that released() and its receivers run
    // before the users' receivers of finished() and intercepted().
    connect(this, &ExclusiveClient::finished, this, &ExclusiveClient::released);
    connect(this, &ExclusiveClient::intercepted, this, &ExclusiveClient::released);
}

ExclusiveClient::~ExclusiveClient()
{
    setService(nullptr);
}

void ExclusiveClient::setService(ExclusiveService* service)
{
    // Detached first, so that receivers of finished() cannot take the old service again.
    const QPointer<ExclusiveService> old = m_service;
    m_service = nullptr;
    if (old) {
        disconnect(old, nullptr, this, nullptr);
        const QPointer<ExclusiveClient> self(this);
        giveBack(old);
        if (!self)
            return; // a receiver of finished() destroyed this client
    }
    m_service = service;
    if (service) {
        connect(service, &ExclusiveService::clientAboutToBeChanged, this, &ExclusiveClient::onClientAboutToBeChanged);
        connect(service, &ExclusiveService::clientChanged, this, [this](QObject* client) {
            if (client == this)
                emit acquired();
        });
    }
}

bool ExclusiveClient::isInUse() const
{
    return m_service && m_service->currentClient() == this;
}

void ExclusiveClient::use()
{
    if (m_service && m_service->currentClient() != this)
        m_service->setClient(this);
}

void ExclusiveClient::finalize()
{
    if (m_service)
        giveBack(m_service);
}

void ExclusiveClient::giveBack(ExclusiveService* service)
{
    if (service->currentClient() != this)
        return;
    const QPointer<ExclusiveClient> self(this);
    const ScopedFlag notifying(this, m_notifying);
    service->setClient(nullptr);
    // A receiver may have destroyed this client.
    if (self)
        emit finished();
}

void ExclusiveClient::breakAll()
{
    if (m_service)
        m_service->setClient(nullptr);
}

void ExclusiveClient::onClientAboutToBeChanged(QObject* from, QObject* to)
{
    if (to == this || m_notifying)
        return;
    const ScopedFlag notifying(this, m_notifying);
    if (from == this)
        emit intercepted();
    else if (to)
        emit otherClientAppeared();
}
