#include "Util/ObjectsConnector.h"

namespace Zelvan::Util {

namespace {

using Entry = std::pair<const QObject*, const std::string>;
using EntryList = std::list<Entry>;
using Roles = std::map<std::string, EntryList>;
using Registry = std::map<QString, Roles>;

const std::string s_signalRole = "TYPE_SIGNAL";
const std::string s_slotRole = "TYPE_SLOT";

constexpr char signalCode = '2';
constexpr char slotCode = '1';

// Qt's string-based connect expects the code character of SIGNAL()/SLOT() in front of the
// signature; a text that already carries the role's own code is taken as it is.
std::string encodeSignature(const QString& text, char code)
{
    const std::size_t prefix = text.startsWith(QLatin1Char(code)) ? 0 : 1;
    std::string encoded(prefix + std::size_t(text.size()), code);
    // Signatures are ASCII, whose UTF-8 is the code units themselves: no QByteArray on the way.
    const QChar* units = text.constData();
    for (int i = 0; i < text.size(); ++i) {
        const ushort unit = units[i].unicode();
        if (unit >= 0x80)
            return encoded.replace(prefix, std::string::npos, text.toStdString());
        encoded[prefix + std::size_t(i)] = char(unit);
    }
    return encoded;
}

Qt::ConnectionType connectionType(bool queued)
{
    return Qt::ConnectionType(Qt::UniqueConnection | (queued ? Qt::QueuedConnection : Qt::AutoConnection));
}

// Registrations come in runs under one ID, so the node of the last ID looked up is kept;
// nodes are never erased from the registry, so it stays valid.
QString s_lastId;
Roles* s_lastRoles = nullptr;

Roles& rolesOf(Registry& registry, const QString& ID)
{
    if (!s_lastRoles || s_lastId != ID) {
        s_lastRoles = &registry[ID];
        s_lastId = ID;
    }
    return *s_lastRoles;
}

// Appends the entry to `list` and forgets it when its object is destroyed. Qt drops its
// own connections of a destroyed object; the registry forgets the entry. Every
// registration gets its handler; the first to run removes all equal entries. Lists are
// never erased from the registry, so the handler holds its list itself instead of
// looking the ID and the role up again.
void appendEntry(EntryList& list, const Entry& entry)
{
    list.push_back(entry);
    QObject* object = const_cast<QObject*>(entry.first);
    QObject::connect(
        object, &QObject::destroyed, object, [list = &list, entry]() { list->remove(entry); }, Qt::DirectConnection);
}

} // namespace

Registry ObjectsConnector::m_metaCollector;

ObjectsConnector::ObjectsConnector(QObject* parent) : QObject(parent) {}

ObjectsConnector::~ObjectsConnector() = default;

void ObjectsConnector::registerEmitter(const QString& ID, QObject* sender, const QString& signal, bool queued)
{
    const Entry entry(sender, encodeSignature(signal, signalCode));
    Roles& roles = rolesOf(m_metaCollector, ID);
    EntryList& emitters = roles[s_signalRole];
    for (const Entry& receiver : roles[s_slotRole]) {
        if (receiver.first != sender)
            QObject::connect(
                sender, entry.second.c_str(), receiver.first, receiver.second.c_str(), connectionType(queued));
    }
    appendEntry(emitters, entry);
}

void ObjectsConnector::registerReceiver(const QString& ID, QObject* receiver, const QString& slot, bool queued)
{
    const Entry entry(receiver, encodeSignature(slot, slotCode));
    Roles& roles = rolesOf(m_metaCollector, ID);
    EntryList& receivers = roles[s_slotRole];
    for (const Entry& emitter : roles[s_signalRole]) {
        if (emitter.first != receiver)
            QObject::connect(
                emitter.first, emitter.second.c_str(), receiver, entry.second.c_str(), connectionType(queued));
    }
    appendEntry(receivers, entry);
}

void ObjectsConnector::unregisterReceiver(const QString& ID, QObject* receiver, const QString& slot)
{
    const std::string signature = encodeSignature(slot, slotCode);
    Roles& roles = rolesOf(m_metaCollector, ID);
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
    Roles& roles = rolesOf(m_metaCollector, ID);
    auto& emitters = roles[s_signalRole];
    for (const Entry& receiver : roles[s_slotRole]) {
        if (receiver.first != sender)
            QObject::disconnect(sender, signature.c_str(), receiver.first, receiver.second.c_str());
    }
    emitters.remove(Entry(sender, signature));
}

void ObjectsConnector::registerMetaType(const QString& ID, const std::string& metaType, const Entry& metaPair)
{
    appendEntry(rolesOf(m_metaCollector, ID)[metaType], metaPair);
}

} // namespace Zelvan::Util
