#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QSpinBox;

// A playground for the unit texts: a size typed with its suffix, a duration, a bit rate
// and a sample rate, each shown as the library formats it; and the link-scheme switch.
class TextAndUnitsPage : public QWidget
{
    Q_OBJECT
public:
    explicit TextAndUnitsPage(QWidget* parent = nullptr);

private:
    QWidget* createSizeDemo();
    QWidget* createDurationDemo();
    QWidget* createRatesDemo();
    QWidget* createLinksDemo();
    void updateSize();
    void updateDuration();
    void updateLink();

    QLineEdit* m_amount = nullptr;
    QLineEdit* m_suffix = nullptr;
    QSpinBox* m_precision = nullptr;
    QComboBox* m_minimumUnit = nullptr;
    QComboBox* m_kilo = nullptr;
    QLabel* m_bytes = nullptr;
    QLabel* m_size = nullptr;

    QDoubleSpinBox* m_seconds = nullptr;
    QCheckBox* m_alwaysShowHours = nullptr;
    QLabel* m_duration = nullptr;
    QLabel* m_timeOfDay = nullptr;

    QLineEdit* m_link = nullptr;
    QCheckBox* m_secure = nullptr;
    QLabel* m_linkResult = nullptr;
};
