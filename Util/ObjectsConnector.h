#pragma once

/// @file
/// Connecting the signals and slots of objects that do not know each other, by identifier.

#include <Util/ZQtUtilExport.h>

#include <QObject>
#include <QString>

#include <string>
#include <utility>

namespace Zelvan::Util {

/// Connects objects that do not know each other through a shared identifier (ID): every
/// emitter registered under an ID is connected to every receiver registered under it,
/// whichever registers first, and a destroyed object leaves the registry by itself.
///
/// Signals and slots are given as Qt signature texts, with or without the code character
/// that SIGNAL()/SLOT() put in front: "valueChanged(int)" and SIGNAL(valueChanged(int))
/// name the same signal. IDs are compared exactly (case-sensitive, no trimming). An object
/// is never connected to itself. Connections are unique; the connection type is decided by
/// the `queued` argument of whichever side registers second (queued, or automatic).
///
/// The registry is process-wide and unlocked: every call, and the destruction of every
/// registered object, must happen on the same thread. Failed connects and disconnects are
/// reported by Qt's own warnings; the registry keeps the entry regardless.
///
/// An instance holds nothing; it only makes the operations reachable through the
/// meta-object system (QMetaObject::invokeMethod, script and declarative engines).
class ZQTUTIL_EXPORT ObjectsConnector : public QObject
{
    Q_OBJECT
public:
    /// An empty object, for the meta-object calls; owned by `parent` when it is not null.
    explicit ObjectsConnector(QObject* parent = nullptr);
    ~ObjectsConnector() override;

    /// Registers `sender` as an emitter of `signal` under `ID` and connects it to every
    /// receiver already registered under `ID`.
    Q_INVOKABLE static void registerEmitter(
        const QString& ID, QObject* sender, const QString& signal, bool queued = false);
    /// Registers `receiver` as a receiver of `slot` under `ID` and connects every emitter
    /// already registered under `ID` to it.
    Q_INVOKABLE static void registerReceiver(
        const QString& ID, QObject* receiver, const QString& slot, bool queued = false);
    /// Disconnects every emitter of ID from `receiver`'s `slot` and forgets the receiver's
    /// entries for that slot.
    Q_INVOKABLE static void unregisterReceiver(const QString& ID, QObject* receiver, const QString& slot);
    /// Disconnects `sender`'s `signal` from every receiver of ID and forgets the sender's
    /// entries for that signal.
    Q_INVOKABLE static void unregisterEmitter(const QString& ID, QObject* sender, const QString& signal);

private:
    struct Registry;

    // Appends the entry to the role's list under ID ("TYPE_SIGNAL" or "TYPE_SLOT"); the entry
    // lapses when its object is destroyed.
    Q_INVOKABLE static void registerMetaType(
        const QString& ID, const std::string& metaType, const std::pair<const QObject*, const std::string>& metaPair);

    // Every ID with its emitters and receivers, each in registration order.
    static Registry m_metaCollector;
};

} // namespace Zelvan::Util
