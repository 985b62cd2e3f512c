#pragma once

#include <QByteArray>
#include <QEvent>
#include <QPointF>

#include <memory>

class QHoverEvent;

namespace ZQtUtilTest {

// Where Qt 6 answers differently from Qt 5 (the reason goes beside each use):
// `qt6` built against Qt 6, `qt5` otherwise.
template <class T>
constexpr T byQtVersion(T qt5, T qt6)
{
    return QT_VERSION_MAJOR >= 6 ? qt6 : qt5;
}

// The questions that Qt 5 and Qt 6 ask in calls of their own, asked the same way here.

// The meta-type registered under `name`, or QMetaType::UnknownType.
int metaTypeId(const char* name);
// The name of meta-type `id`.
QByteArray metaTypeName(int id);
// A hover event at `position`, coming from `oldPosition`.
std::unique_ptr<QHoverEvent> newHoverEvent(QEvent::Type type, const QPointF& position, const QPointF& oldPosition);

} // namespace ZQtUtilTest
