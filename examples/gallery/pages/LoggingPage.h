#pragma once

#include <Util/FunctorExecutionForwarder.h>

#include <QWidget>

#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

// Qt messages routed through QtLogHandler into glog, watched live: the page adds a glog
// sink of its own and shows every record it receives, from any thread. Switches turn the
// prefix, the forwarding to Qt's own output and two filters on and off.
class LoggingPage : public QWidget
{
    Q_OBJECT
public:
    explicit LoggingPage(QWidget* parent = nullptr);
    ~LoggingPage() override;

private:
    class RecordSink;
    struct FilterState;

    QWidget* createSendDemo();
    QWidget* createSwitches();
    void send();
    void sendFromWorkers();
    void showRecord(const QString& record);

    QPlainTextEdit* m_records = nullptr;
    QLineEdit* m_text = nullptr;
    QComboBox* m_type = nullptr;
    std::shared_ptr<FilterState> m_filters;
    Zelvan::Util::FunctorExecutionForwarder m_toPage;
    // Last, so that it leaves glog before anything it hands records to is gone.
    std::unique_ptr<RecordSink> m_sink;
};
