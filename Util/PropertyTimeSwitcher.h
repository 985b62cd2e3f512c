#pragma once

/// @file
/// A property switched by a current time.

#include <Util/ZQtUtilExport.h>

#include <QByteArray>
#include <QObject>
#include <QVariant>

namespace Zelvan::Util {

/// Drives one property of its Qt parent from a current time (for example a timeline's, in
/// milliseconds): the range value while the time lies in [from, to), the default value
/// otherwise. The property is written only when its value differs from the target.
class ZQTUTIL_EXPORT PropertyTimeSwitcher : public QObject
{
    Q_OBJECT
public:
    /// Does not touch the property yet. If `parent` has neither a declared nor a dynamic
    /// property `propertyName`, or is null, a Qt warning says so ("PropertyTimeSwitcher:
    /// you're trying to control a non-existing property <name> of your QObject"); the
    /// switcher still works (setting the property creates a dynamic one). Without a parent
    /// it does nothing.
    PropertyTimeSwitcher(const QByteArray& propertyName, const QVariant& defaultValue, QObject* parent);
    ~PropertyTimeSwitcher() override;

    /// Replaces the one range (initially 0 to 0, empty) and updates the property.
    void setRange(int from, int to, const QVariant& value);

public Q_SLOTS:
    /// Takes `t` as the current time and updates the property.
    void setCurrentTime(int t);

private:
    void updateValue();

    QByteArray m_propertyName;
    QVariant m_defaultValue;
    QVariant m_rangeValue;
    int m_rangeStart = 0;
    int m_rangeEnd = 0;
    int m_currentTime = 0;
};

} // namespace Zelvan::Util
