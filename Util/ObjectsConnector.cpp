#include "Util/ObjectsConnector.h"

namespace Zelvan::Util {

namespace {

using Entry = std::pair<const QObject*, const std::string>;

const std::string s_signalRole = "TYPE_SIGNAL";
const std::string s_slotRole = "TYPE_SLOT";

constexpr char signalCode = '2';
constexpr char slotCode = '1';

// Qt's string-based connect expects the code character of SIGNAL()/SLOT() in front of the
// signature; a text that already carries the role's own code is taken as it is.
std::string encodeSignature(const QString& text, char code)
{
    if (text.startsWith(QLatin1Char(code)))
        return text.toStdString();
    return code + text.toStdString();
}

Qt::ConnectionType connectionType(bool queued)
{
    return Qt::ConnectionType(Qt::UniqueConnection | (queued ? Qt::QueuedConnection : Qt::AutoConnection));
}

} // namespace

std::map<QString, std::map<std::string, std::list<Entry>>> ObjectsConnector::m_metaCollector;

ObjectsConnector::ObjectsConnector(QObject* parent) : QObject(parent) {}

ObjectsConnector::~ObjectsConnector() = default;

void ObjectsConnector::registerEmitter(const QString& ID, QObject* sender, const QString& signal, bool queued)
{
    const std::string signature = encodeSignature(signal, signalCode);
    auto& roles = m_metaCollector[ID];
    roles[s_signalRole];
    for (const Entry& receiver : roles[s_slotRole]) {
        if (receiver.first != sender)
            QObject::connect(
                sender, signature.c_str(), receiver.first, receiver.second.c_str(), connectionType(queued));
    }
    registerMetaType(ID, s_signalRole, Entry(sender, signature));
}

void ObjectsConnector::registerReceiver(const QString& ID, QObject* receiver, const QString& slot, bool queued)
{
    const std::string signature = encodeSignature(slot, slotCode);
    auto& roles = m_metaCollector[ID];
    roles[s_slotRole];
    for (const Entry& emitter : roles[s_signalRole]) {
        if (emitter.first != receiver)
            QObject::connect(
                emitter.first, emitter.second.c_str(), receiver, signature.c_str(), connectionType(queued));
    }
    registerMetaType(ID, s_slotRole, Entry(receiver, signature));
}

void ObjectsConnector::unregisterReceiver(const QString& ID, QObject* receiver, const QString& slot)
{
    const std::string signature = encodeSignature(slot, slotCode);
    auto& roles = m_metaCollector[ID];
    auto& receivers = roles[s_slotRole];
    for (const Entry& emitter : roles[s_signalRole]) {
        if (emitter.first != receiver)
            QObject::disconnect(emitter.first, emitter.second.c_str(), receiver, signature.c_str());
    }
    receivers.remove(Entry(receiver, signature));
}

void ObjectsConnector::unregisterEmitter(const QString& ID, QObject* sender, const QString& signal)
{
    const std::string signature = encodeSignature(signal, signalCode);
    auto& roles = m_metaCollector[ID];
    auto& emitters = roles[s_signalRole];
    for (const Entry& receiver : roles[s_slotRole]) {
        if (receiver.first != sender)
            QObject::disconnect(sender, signature.c_str(), receiver.first, receiver.second.c_str());
    }
    emitters.remove(Entry(sender, signature));
}

void ObjectsConnector::registerMetaType(const QString& ID, const std::string& metaType, const Entry& metaPair)
{
    m_metaCollector[ID][metaType].push_back(metaPair);

    // Qt drops its own connections of a destroyed object; the registry forgets the entry.
    // Every registration gets its handler; the first to run removes all equal entries.
    QObject* object = const_cast<QObject*>(metaPair.first);
    QObject::connect(
        object, &QObject::destroyed, object,
        [ID, metaType, metaPair]() {
            const auto id = m_metaCollector.find(ID);
            if (id == m_metaCollector.end())
                return;
            const auto role = id->second.find(metaType);
            if (role != id->second.end())
                role->second.remove(metaPair);
        },
        Qt::DirectConnection);
}

} // namespace Zelvan::Util
