#include "Util/ObjectsConnector.h"

#include <QPointer>

#include <algorithm>
#include <vector>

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

// Changes of the lists, counted so that a loop over a list's snapshot knows when to look
// at the list again.
unsigned long s_changes = 0;

// Calls `connect` for each entry of `partners` but `object`'s own. Qt runs caller code while
// it connects (the sender's connectNotify), which may register, unregister or destroy
// objects: the entries are taken from a snapshot, one that left the list meanwhile is
// skipped, and the loop ends if `object` itself is destroyed.
template <class Connect>
void forEachPartner(QObject* object, const EntryList& partners, Connect connect)
{
    std::vector<const Entry*> snapshot;
    snapshot.reserve(partners.size());
    for (const Entry& partner : partners)
        snapshot.push_back(&partner);
    const QPointer<QObject> alive(object);
    const unsigned long changes = s_changes;
    for (const Entry* partner : snapshot) {
        const auto stillListed = [&] {
            return std::any_of(partners.begin(), partners.end(), [&](const Entry& entry) { return &entry == partner; });
        };
        if (s_changes != changes && (!alive || !stillListed()))
            continue;
        if (partner->first != object)
            connect(*partner);
    }
}

// Appends the entry to `list` and forgets it when its object is destroyed. Qt drops its
// own connections of a destroyed object; the registry forgets the entry. Every
// registration gets its handler; the first to run removes all equal entries. Lists are
// never erased from the registry, so the handler holds its list itself instead of
// looking the ID and the role up again.
void appendEntry(EntryList& list, const Entry& entry)
{
    list.push_back(entry);
    ++s_changes;
    QObject* object = const_cast<QObject*>(entry.first);
    QObject::connect(
        object, &QObject::destroyed, object,
        [list = &list, entry]() {
            list->remove(entry);
            ++s_changes;
        },
        Qt::DirectConnection);
}

} // namespace

Registry ObjectsConnector::m_metaCollector;

ObjectsConnector::ObjectsConnector(QObject* parent) : QObject(parent) {}

ObjectsConnector::~ObjectsConnector() = default;

void ObjectsConnector::registerEmitter(const QString& ID, QObject* sender, const QString& signal, bool queued)
{
    const Entry entry(sender, encodeSignature(signal, signalCode));
    Roles& roles = rolesOf(m_metaCollector, ID);
    // Listed first, so that a registration made while connecting finds it.
    appendEntry(roles[s_signalRole], entry);
    forEachPartner(sender, roles[s_slotRole], [&](const Entry& receiver) {
        QObject::connect(sender, entry.second.c_str(), receiver.first, receiver.second.c_str(), connectionType(queued));
    });
}

void ObjectsConnector::registerReceiver(const QString& ID, QObject* receiver, const QString& slot, bool queued)
{
    const Entry entry(receiver, encodeSignature(slot, slotCode));
    Roles& roles = rolesOf(m_metaCollector, ID);
    appendEntry(roles[s_slotRole], entry);
    forEachPartner(receiver, roles[s_signalRole], [&](const Entry& emitter) {
        QObject::connect(emitter.first, emitter.second.c_str(), receiver, entry.second.c_str(), connectionType(queued));
    });
}

void ObjectsConnector::unregisterReceiver(const QString& ID, QObject* receiver, const QString& slot)
{
    const std::string signature = encodeSignature(slot, slotCode);
    Roles& roles = rolesOf(m_metaCollector, ID);
    roles[s_slotRole].remove(Entry(receiver, signature));
    ++s_changes;
    forEachPartner(receiver, roles[s_signalRole], [&](const Entry& emitter) {
        QObject::disconnect(emitter.first, emitter.second.c_str(), receiver, signature.c_str());
    });
}

void ObjectsConnector::unregisterEmitter(const QString& ID, QObject* sender, const QString& signal)
{
    const std::string signature = encodeSignature(signal, signalCode);
    Roles& roles = rolesOf(m_metaCollector, ID);
    roles[s_signalRole].remove(Entry(sender, signature));
    ++s_changes;
    forEachPartner(sender, roles[s_slotRole], [&](const Entry& receiver) {
        QObject::disconnect(sender, signature.c_str(), receiver.first, receiver.second.c_str());
    });
}

void ObjectsConnector::registerMetaType(const QString& ID, const std::string& metaType, const Entry& metaPair)
{
    appendEntry(rolesOf(m_metaCollector, ID)[metaType], metaPair);
}

} // namespace Zelvan::Util
