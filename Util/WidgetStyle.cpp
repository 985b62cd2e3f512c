/*
 * Keeps style values in dynamic properties of the widgets themselves, with no other state. The
 * level functions sit on top of the general ones and translate between enum values and key names.
 */
#include "Util/WidgetStyle.h"

#include <QMetaEnum>
#include <QStyle>
#include <QVariant>
#include <QWidget>

namespace Zelvan::Util {

namespace {

const char* const s_levelProperty = "Level";

void repolish(QWidget* widget)
{
    // Style sheet selectors on a property are not evaluated again when it changes, so without this
    // the widget would keep its old look.
    QStyle* style = widget->style();
    style->unpolish(widget);
    style->polish(widget);
}

} // namespace

void ApplyMessageLevel(QWidget* widget, MessageLevel level)
{
    // valueToKey() returns null for a value without a key, and fromLatin1() makes that an empty
    // string.
    ApplyWidgetStyle(
        widget, QString::fromLatin1(QMetaEnum::fromType<MessageLevel>().valueToKey(int(level))), s_levelProperty);
}

MessageLevel GetMessageLevel(const QWidget* widget)
{
    // QMetaEnum::keyToValue would also take scoped forms such as "MessageLevel::Error";
    // only the bare key names count here.
    const QByteArray name = GetWidgetStyle(widget, s_levelProperty).toLatin1();
    const QMetaEnum levels = QMetaEnum::fromType<MessageLevel>();
    // An empty name ends the loop before the first key is compared.
    for (int i = 0; i < levels.keyCount() && !name.isEmpty(); ++i) {
        if (name == levels.key(i))
            return MessageLevel(levels.value(i));
    }
    return MessageLevel::NoMessage;
}

void ApplyWidgetStyle(QWidget* widget, const QString& style, const char* propertyName)
{
    if (!widget || !propertyName)
        return;
    widget->setProperty(propertyName, style);
    repolish(widget);
}

QString GetWidgetStyle(const QWidget* widget, const char* propertyName)
{
    if (!widget || !propertyName)
        return QString();
    return widget->property(propertyName).toString();
}

} // namespace Zelvan::Util
