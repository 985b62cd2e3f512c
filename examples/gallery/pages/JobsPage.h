#pragma once

#include "ExtraScreenshots.h"

#include <Util/AsyncService.h>
#include <Util/ExclusiveService.h>

#include <QWidget>

class QCheckBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

// Jobs on a worker thread with their progress, cancellation and errors shown on the page,
// optionally keeping the machine awake and coalescing their progress; two parties taking
// turns on one camera. The screenshot mode pictures the ends of both jobs.
class JobsPage : public QWidget, public ExtraScreenshots
{
    Q_OBJECT
public:
    explicit JobsPage(QWidget* parent = nullptr);
    ~JobsPage() override;

    void takeExtraScreenshots(const Take& take) override;

private:
    struct Checksums;

    QWidget* createProgressDemo();
    QWidget* createFailureDemo();
    QWidget* createTurnsDemo();
    void startScan();
    void startLoading();
    // Runs the event loop until `task` has ended (at most 20 s), for the picture run.
    void waitFor(Zelvan::Util::AsyncService::Task* task);
    ExclusiveClient* addCameraClient(const QString& name, QLayout* buttons);
    void logCameraEvent(const QString& text);

    Zelvan::Util::AsyncService m_jobs;
    // The running jobs, or null; only compared, never dereferenced.
    Zelvan::Util::AsyncService::Task* m_scan = nullptr;
    Zelvan::Util::AsyncService::Task* m_load = nullptr;
    QProgressBar* m_scanProgress = nullptr;
    QLabel* m_scanStatus = nullptr;
    QPushButton* m_startScan = nullptr;
    QPushButton* m_cancelScan = nullptr;
    QCheckBox* m_keepAwake = nullptr;
    QCheckBox* m_coalesce = nullptr;
    QLabel* m_progressCount = nullptr;
    QPushButton* m_startLoad = nullptr;
    QLabel* m_loadResult = nullptr;

    ExclusiveService m_camera;
    QLabel* m_cameraHolder = nullptr;
    QListWidget* m_cameraLog = nullptr;
};
