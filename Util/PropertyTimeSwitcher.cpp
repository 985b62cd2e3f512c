/*
 * Writes one of two values into a property of the parent object, depending on where the current
 * time lies. A new range and a new time are both stored first and then go through updateValue,
 * which picks the value and writes it if needed.
 */
#include "Util/PropertyTimeSwitcher.h"

#include <QMetaObject>

namespace Zelvan::Util {

namespace {

bool hasProperty(const QObject* object, const QByteArray& name)
{
    // Declared properties are in the meta-object, while those added at run time are only in the
    // object's own list.
    return object
        && (object->metaObject()->indexOfProperty(name.constData()) != -1
            || object->dynamicPropertyNames().contains(name));
}

} // namespace

PropertyTimeSwitcher::PropertyTimeSwitcher(
    const QByteArray& propertyName, const QVariant& defaultValue, QObject* parent)
    : QObject(parent), m_propertyName(propertyName), m_defaultValue(defaultValue)
{
    // No file or line: the warning is about the caller's object, not about this file.
    if (!hasProperty(parent, m_propertyName))
        QMessageLogger().warning(
            "PropertyTimeSwitcher: you're trying to control a non-existing property %s of your QObject",
            m_propertyName.constData());
}

PropertyTimeSwitcher::~PropertyTimeSwitcher() = default;

void PropertyTimeSwitcher::setRange(int from, int to, const QVariant& value)
{
    m_rangeStart = from;
    m_rangeEnd = to;
    m_rangeValue = value;
    updateValue();
}

void PropertyTimeSwitcher::setCurrentTime(int t)
{
    m_currentTime = t;
    updateValue();
}

void PropertyTimeSwitcher::updateValue()
{
    // With a range of 100 to 200, times 100 and 199 give the range value and 200 the default; a
    // start at or above the end matches no time.
    const bool inRange = m_rangeStart <= m_currentTime && m_currentTime < m_rangeEnd;
    const QVariant& target = inRange ? m_rangeValue : m_defaultValue;
    QObject* object = parent();
    if (!object)
        return;
    if (object->property(m_propertyName.constData()) != target)
        object->setProperty(m_propertyName.constData(), target);
}

} // namespace Zelvan::Util
