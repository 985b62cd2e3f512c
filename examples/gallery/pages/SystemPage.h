#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

// What the library finds out about the machine (the same facts "--info" prints), and
// the native window helpers: a window that lets clicks through, and the mouse cursor
// moved by the program.
class SystemPage : public QWidget
{
    Q_OBJECT
public:
    explicit SystemPage(QWidget* parent = nullptr);
    ~SystemPage() override;

private:
    QWidget* createFactsDemo();
    QWidget* createWindowDemo();
    void showFacts();
    void toggleOverlay();

    QVBoxLayout* m_factsLayout = nullptr;
    QWidget* m_facts = nullptr;
    QPushButton* m_target = nullptr;
    QPushButton* m_overlayButton = nullptr;
    QLabel* m_overlayState = nullptr;
    QLabel* m_overlay = nullptr;
};
