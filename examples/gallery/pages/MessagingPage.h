#pragma once

#include <Util/FunctorExecutionForwarder.h>

#include <QThread>
#include <QWidget>

class QLabel;

// Objects that do not know each other, connected by an identifier; functions run once
// later; work handed to a worker thread and its result handed back.
class MessagingPage : public QWidget
{
    Q_OBJECT
public:
    explicit MessagingPage(QWidget* parent = nullptr);
    ~MessagingPage() override;

private:
    QWidget* createRegistryDemo();
    QWidget* createOneShotDemo();
    QWidget* createForwardingDemo();
    void countPrimesOnWorker(int limit);

    QThread m_worker;
    Zelvan::Util::FunctorExecutionForwarder m_toWorker;
    Zelvan::Util::FunctorExecutionForwarder m_toPage;
    QLabel* m_primesResult = nullptr;
};
