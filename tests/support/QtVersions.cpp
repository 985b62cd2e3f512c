/*
 * Gives Qt 5 and Qt 6 builds the same three functions, with the branch chosen at compile time.
 */
#include "support/QtVersions.h"

#include <QHoverEvent>
#include <QMetaType>

namespace ZQtUtilTest {

#if QT_VERSION_MAJOR >= 6

int metaTypeId(const char* name)
{
    // An unregistered name yields an invalid QMetaType, whose id is 0, UnknownType.
    return QMetaType::fromName(name).id();
}

QByteArray metaTypeName(int id)
{
    return QMetaType(id).name();
}

std::unique_ptr<QHoverEvent> newHoverEvent(QEvent::Type type, const QPointF& position, const QPointF& oldPosition)
{
    // Qt 6 takes a scene and a global position; the one given position serves as both.
    return std::make_unique<QHoverEvent>(type, position, position, oldPosition);
}

#else

int metaTypeId(const char* name)
{
    return QMetaType::type(name);
}

QByteArray metaTypeName(int id)
{
    return QMetaType::typeName(id);
}

std::unique_ptr<QHoverEvent> newHoverEvent(QEvent::Type type, const QPointF& position, const QPointF& oldPosition)
{
    return std::make_unique<QHoverEvent>(type, position, oldPosition);
}

#endif

} // namespace ZQtUtilTest
