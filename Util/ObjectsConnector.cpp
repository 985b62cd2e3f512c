#include "Util/ObjectsConnector.h"

#include "Util/ConnectionSenders_p.h"

#include <QPointer>
#include <QVarLengthArray>

#include <algorithm>
#include <map>
#include <unordered_set>
#include <vector>

namespace Zelvan::Util {

namespace {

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

// The entries of one role under one ID, in registration order. An entry keeps its object as
// registered (null included) and watches it: the entries of a destroyed object are passed
// over, and dropped whenever the list compacts (when it is full, and after a removal). While
// a walk runs nothing moves, and the walk also sees the entries appended meanwhile.
class RoleList
{
public:
    std::size_t size() const { return m_entries.size(); }

    void append(const QObject* object, const std::string* signature)
    {
        if (m_entries.size() == m_entries.capacity()) {
            compact();
            // Room for as many entries again: compacting stays rare as the list grows.
            m_entries.reserve(std::max<std::size_t>(2 * m_entries.size(), 1));
        }
        m_entries.push_back({object, QPointer<QObject>(const_cast<QObject*>(object)), signature});
    }

    // Forgets every entry of `object` with `signature`.
    void remove(const QObject* object, const std::string* signature)
    {
        for (Entry& entry : m_entries) {
            if (entry.object == object && entry.signature == signature)
                entry.signature = nullptr;
        }
        compact();
    }

    // Calls visit(object, signature) for every entry whose object was not destroyed.
    template <class Visit>
    void forEach(Visit visit)
    {
        const Walk walk(this);
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            const Entry& entry = m_entries[i];
            if (entry.live()) {
                const QObject* const object = entry.object;
                const std::string& signature = *entry.signature;
                visit(object, signature);
            }
        }
    }

private:
    struct Entry
    {
        const QObject* object;
        QPointer<QObject> watch;      // null once the object is destroyed
        const std::string* signature; // null once removed

        bool live() const { return signature && (!object || !watch.isNull()); }
    };

    struct Walk
    {
        explicit Walk(RoleList* list) : list(list) { ++list->m_walks; }
        ~Walk() { --list->m_walks; }
        RoleList* list;
    };

    void compact()
    {
        if (m_walks == 0)
            m_entries.erase(
                std::remove_if(m_entries.begin(), m_entries.end(), [](const Entry& e) { return !e.live(); }),
                m_entries.end());
    }

    std::vector<Entry> m_entries;
    int m_walks = 0;
};

// Qt's unique connect walks every connection of the sender's signal to look for the same
// one, and under one ID that list grows with the receivers. Where the receiver's own list
// of senders is the shorter one, and the running Qt lets it be read (ConnectionSenders_p.h),
// the caller asks it first: a receiver with no connection from the sender cannot hold this
// one, and only the others are left to Qt's check. On any other Qt every connect is left to
// Qt's check, which costs more but gives the same connections.
void connectOnce(const QObject* sender, const std::string& signal, const QObject* receiver, const std::string& slot,
    bool queued, bool mayBeConnected)
{
    int type = queued ? Qt::QueuedConnection : Qt::AutoConnection;
    if (mayBeConnected)
        type |= Qt::UniqueConnection;
    QObject::connect(sender, signal.c_str(), receiver, slot.c_str(), Qt::ConnectionType(type));
}

} // namespace

struct ObjectsConnector::Registry
{
    struct Roles
    {
        RoleList emitters;
        RoleList receivers;

        // Each emitter of an ID sends to about every receiver, and each receiver hears about
        // every emitter: the receivers' lists of senders are the shorter ones when there are
        // more receivers than emitters.
        bool receiversAreShorter() const { return receivers.size() > emitters.size(); }
    };

    Roles& rolesOf(const QString& ID)
    {
        if (!lastRoles || lastId != ID) {
            lastRoles = &ids[ID];
            lastId = ID;
        }
        return *lastRoles;
    }

    // Entries share one copy of each signature text.
    const std::string* intern(std::string signature) { return &*signatures.insert(std::move(signature)).first; }
    // The shared copy of `text` encoded for the role of `code`. Registrations come in runs
    // of one signature, so the last text given is tried first.
    const std::string* encoded(const QString& text, char code)
    {
        if (!lastEncoded || code != lastCode || text != lastText) {
            lastEncoded = intern(encodeSignature(text, code));
            lastText = text;
            lastCode = code;
        }
        return lastEncoded;
    }
    // The shared copy of `signature`, or null if no entry ever had it.
    const std::string* find(const std::string& signature) const
    {
        const auto found = signatures.find(signature);
        return found == signatures.end() ? nullptr : &*found;
    }

    // Counts registrations and removals, so that a walk can tell whether caller code that Qt
    // ran while connecting (connectNotify, disconnectNotify) changed the registry.
    unsigned long changes = 0;
    std::map<QString, Roles> ids;
    std::unordered_set<std::string> signatures;
    QString lastText;
    char lastCode = 0;
    const std::string* lastEncoded = nullptr;
    // Registrations come in runs under one ID, so the node of the last ID looked up is kept;
    // nodes are never erased, so it stays valid.
    QString lastId;
    Roles* lastRoles = nullptr;
};

ObjectsConnector::Registry ObjectsConnector::m_metaCollector;

ObjectsConnector::ObjectsConnector(QObject* parent) : QObject(parent) {}

ObjectsConnector::~ObjectsConnector() = default;

// Qt runs caller code while it connects and disconnects (the sender's connectNotify and
// disconnectNotify), which may register, unregister or destroy objects. The registering
// object is listed before the walk, so that a registration made meanwhile connects to it,
// and the walk stops touching it once it is destroyed.

void ObjectsConnector::registerEmitter(const QString& ID, QObject* sender, const QString& signal, bool queued)
{
    const std::string* signature = m_metaCollector.encoded(signal, signalCode);
    Registry::Roles& roles = m_metaCollector.rolesOf(ID);
    const bool askReceivers = Internal::CanListSenders() && roles.receiversAreShorter();
    roles.emitters.append(sender, signature);
    ++m_metaCollector.changes;
    const QPointer<QObject> alive(sender);
    roles.receivers.forEach([&](const QObject* receiver, const std::string& slot) {
        if (receiver == sender || (sender && !alive))
            return;
        const bool mayBeConnected = !askReceivers || !receiver || Internal::SendersOf(receiver).contains(sender);
        connectOnce(sender, *signature, receiver, slot, queued, mayBeConnected);
    });
}

void ObjectsConnector::registerReceiver(const QString& ID, QObject* receiver, const QString& slot, bool queued)
{
    const std::string* signature = m_metaCollector.encoded(slot, slotCode);
    Registry::Roles& roles = m_metaCollector.rolesOf(ID);
    const bool askReceiver = receiver && Internal::CanListSenders() && roles.receiversAreShorter();
    roles.receivers.append(receiver, signature);
    const unsigned long changes = ++m_metaCollector.changes;
    // The receiver's senders, and the emitters connected here: the same emitter may come
    // again, registered twice. Registrations made during the walk may connect more, which
    // only Qt's own check then sees.
    QVarLengthArray<const QObject*, 16> heard;
    if (askReceiver) {
        const QObjectList senders = Internal::SendersOf(receiver);
        for (const QObject* sender : senders)
            heard.append(sender);
    }
    const QPointer<QObject> alive(receiver);
    roles.emitters.forEach([&](const QObject* emitter, const std::string& signal) {
        if (emitter == receiver || (receiver && !alive))
            return;
        const bool mayBeConnected = !askReceiver || m_metaCollector.changes != changes || heard.contains(emitter);
        connectOnce(emitter, signal, receiver, *signature, queued, mayBeConnected);
        if (askReceiver)
            heard.append(emitter);
    });
}

void ObjectsConnector::unregisterReceiver(const QString& ID, QObject* receiver, const QString& slot)
{
    const std::string signature = encodeSignature(slot, slotCode);
    Registry::Roles& roles = m_metaCollector.rolesOf(ID);
    if (const std::string* known = m_metaCollector.find(signature))
        roles.receivers.remove(receiver, known);
    ++m_metaCollector.changes;
    const QPointer<QObject> alive(receiver);
    roles.emitters.forEach([&](const QObject* emitter, const std::string& signal) {
        if (emitter != receiver && (!receiver || alive))
            QObject::disconnect(emitter, signal.c_str(), receiver, signature.c_str());
    });
}

void ObjectsConnector::unregisterEmitter(const QString& ID, QObject* sender, const QString& signal)
{
    const std::string signature = encodeSignature(signal, signalCode);
    Registry::Roles& roles = m_metaCollector.rolesOf(ID);
    if (const std::string* known = m_metaCollector.find(signature))
        roles.emitters.remove(sender, known);
    ++m_metaCollector.changes;
    const QPointer<QObject> alive(sender);
    roles.receivers.forEach([&](const QObject* receiver, const std::string& slot) {
        if (receiver != sender && (!sender || alive))
            QObject::disconnect(sender, signature.c_str(), receiver, slot.c_str());
    });
}

void ObjectsConnector::registerMetaType(
    const QString& ID, const std::string& metaType, const std::pair<const QObject*, const std::string>& metaPair)
{
    Registry::Roles& roles = m_metaCollector.rolesOf(ID);
    RoleList* list = metaType == s_signalRole ? &roles.emitters : metaType == s_slotRole ? &roles.receivers : nullptr;
    if (list) {
        list->append(metaPair.first, m_metaCollector.intern(metaPair.second));
        ++m_metaCollector.changes;
    }
}

} // namespace Zelvan::Util
