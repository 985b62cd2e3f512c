#pragma once

#include "ExtraScreenshots.h"

#include <Util/AutoLauncher.h>
#include <Util/SleepBlocker.h>

#include <QWidget>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QVBoxLayout;

// What the library finds out about the machine (the same facts "--info" prints), the
// gallery started at logon, a setting read back the way the registry reader finds it,
// the machine kept awake while a button is down, and the native window helpers: a window
// that lets clicks through, and the mouse cursor moved by the program. The screenshot mode
// pictures every tab.
class SystemPage : public QWidget, public ExtraScreenshots
{
    Q_OBJECT
public:
    explicit SystemPage(QWidget* parent = nullptr);

    void takeExtraScreenshots(const Take& take) override;

private:
    QWidget* createMachineTab();
    QWidget* createMachineTable();
    QWidget* createAutostartSwitch();
    QWidget* createRegistryReader();
    QWidget* createFactsDemo();
    QWidget* createSleepDemo();
    QWidget* createWindowDemo();
    void setAutostart(bool on);
    void showAutostartState(const QString& outcome);
    void showStoredGreeting();
    void showFacts();
    void toggleOverlay();

    std::shared_ptr<Zelvan::Util::IAutoLauncher> m_launcher;
    QTabWidget* m_tabs = nullptr;
    QCheckBox* m_autostart = nullptr;
    QLabel* m_autostartState = nullptr;
    QLineEdit* m_greeting = nullptr;
    QLabel* m_greetingRead = nullptr;
    QVBoxLayout* m_factsLayout = nullptr;
    QWidget* m_facts = nullptr;
    QPushButton* m_target = nullptr;
    QPushButton* m_overlayButton = nullptr;
    QLabel* m_overlayState = nullptr;
    QLabel* m_overlay = nullptr;
    std::unique_ptr<Zelvan::Util::SleepBlocker> m_awake;
};
