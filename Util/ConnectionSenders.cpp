#include "Util/ConnectionSenders_p.h"

// Qt keeps the senders of an object in a list of its own that only its private API shows.
#include <QtCore/private/qobject_p.h>

#include <cstring>

namespace Zelvan::Util::Internal {

bool CanListSenders()
{
    static const bool s_sameQt = std::strcmp(qVersion(), QT_VERSION_STR) == 0;
    return s_sameQt;
}

QObjectList SendersOf(const QObject* receiver)
{
    return QObjectPrivate::get(const_cast<QObject*>(receiver))->senderList();
}

} // namespace Zelvan::Util::Internal
