#pragma once

#include <Util/ZQtUtilExport.h>

#include <QObject>
#include <QString>

class QWidget;

/// @file
/// The library styles widgets only through the host's style sheet: it sets object names
/// and dynamic properties that the sheet's selectors match ("Level", "SubStyle",
/// "styleHint", "buttonRole", "roundedEdges"), then has the widget's own style unpolish
/// and polish it so that the new values take effect at once.
namespace Zelvan::Util {
Q_NAMESPACE_EXPORT(ZQTUTIL_EXPORT)

/// Stored on widgets as the "Level" property, by key name ("Question", "Information", ...).
enum class MessageLevel {
    Question = 0,
    Information = 1,
    Warning = 2,
    Error = 3,
    NoMessage = 4,
};
Q_ENUM_NS(MessageLevel)

/// Sets "Level" to the key name of `level` (empty for a value without a key) and
/// repolishes the widget. Null does nothing.
ZQTUTIL_EXPORT void ApplyMessageLevel(QWidget* widget, MessageLevel level);
/// The level named by "Level"; NoMessage for a null widget, a missing property or a text
/// that is not exactly one of the key names (the match is case-sensitive).
ZQTUTIL_EXPORT MessageLevel GetMessageLevel(const QWidget* widget);

/// Sets the property `propertyName` to `style` and repolishes the widget. A null widget
/// or property name does nothing.
ZQTUTIL_EXPORT void ApplyWidgetStyle(QWidget* widget, const QString& style, const char* propertyName);
/// The property `propertyName` as text; empty for a null widget or name, or a missing property.
ZQTUTIL_EXPORT QString GetWidgetStyle(const QWidget* widget, const char* propertyName);

} // namespace Zelvan::Util
