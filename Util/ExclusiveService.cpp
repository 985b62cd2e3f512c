#include "Util/ExclusiveService.h"

#include <QScopedValueRollback>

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
    emit clientAboutToBeChanged(old, client);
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
    if (m_service) {
        disconnect(m_service, nullptr, this, nullptr);
        finalize();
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
    if (!isInUse())
        return;
    const QScopedValueRollback<bool> notifying(m_notifying, true);
    m_service->setClient(nullptr);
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
    const QScopedValueRollback<bool> notifying(m_notifying, true);
    if (from == this)
        emit intercepted();
    else if (to)
        emit otherClientAppeared();
}
