#pragma once

#include <Util/AsyncService.h>
#include <Util/ExclusiveService.h>

#include <QWidget>

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

// Jobs on a worker thread with their progress, cancellation and errors shown on the page;
// two parties taking turns on one camera.
class JobsPage : public QWidget
{
    Q_OBJECT
public:
    explicit JobsPage(QWidget* parent = nullptr);
    ~JobsPage() override;

private:
    QWidget* createProgressDemo();
    QWidget* createFailureDemo();
    QWidget* createTurnsDemo();
    void startScan();
    ExclusiveClient* addCameraClient(const QString& name, QLayout* buttons);
    void logCameraEvent(const QString& text);

    Zelvan::Util::AsyncService m_jobs;
    // The running scan, or null; only compared, never dereferenced.
    Zelvan::Util::AsyncService::Task* m_scan = nullptr;
    QProgressBar* m_scanProgress = nullptr;
    QLabel* m_scanStatus = nullptr;
    QPushButton* m_startScan = nullptr;
    QPushButton* m_cancelScan = nullptr;

    ExclusiveService m_camera;
    QLabel* m_cameraHolder = nullptr;
    QListWidget* m_cameraLog = nullptr;
};
