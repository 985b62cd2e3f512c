#pragma once

#include <Util/AutoLauncher.h>

#include <QWidget>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;

// What the library says about this machine, starting the gallery at logon, and reading a
// setting back the way a registry reader finds it.
class SystemPage : public QWidget
{
    Q_OBJECT
public:
    explicit SystemPage(QWidget* parent = nullptr);

private:
    QWidget* createInformationTable();
    QWidget* createAutostartSwitch();
    QWidget* createRegistryReader();
    void setAutostart(bool on);
    void showAutostartState(const QString& outcome);
    void showStoredGreeting();

    std::shared_ptr<Zelvan::Util::IAutoLauncher> m_launcher;
    QCheckBox* m_autostart = nullptr;
    QLabel* m_autostartState = nullptr;
    QLineEdit* m_greeting = nullptr;
    QLabel* m_greetingRead = nullptr;
};
