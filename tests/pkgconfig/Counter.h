#pragma once

#include <QObject>

// A class of the application's own with signals and slots, so that moc runs for it the way
// the README shows.
class Counter : public QObject
{
    Q_OBJECT

public:
    int value() const { return m_value; }

public Q_SLOTS:
    void setValue(int value)
    {
        if (value == m_value)
            return;
        m_value = value;
        Q_EMIT valueChanged(value);
    }

Q_SIGNALS:
    void valueChanged(int value);

private:
    int m_value = 0;
};
