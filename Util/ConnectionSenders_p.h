#pragma once

// Who sends to an object: the one question about connections that Qt's public API leaves
// out, asked through Qt's private API. That API may change with any Qt release, so it is
// followed only on the Qt this library was built against.

#include <QObjectList>

class QObject;

namespace Zelvan::Util::Internal {

// Whether SendersOf may be asked: the running Qt is exactly the one the library was built
// against (qVersion(), looked at once per process).
bool CanListSenders();

// The objects with a connection to `receiver`. Only when CanListSenders().
QObjectList SendersOf(const QObject* receiver);

} // namespace Zelvan::Util::Internal
