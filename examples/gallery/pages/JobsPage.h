#pragma once

#include "ExtraScreenshots.h"

#include <Util/AsyncService.h>
#include <Util/ExclusiveService.h>
#include <Util/TaskbarProgress.h>

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace Zelvan::Util {
class SingleInstance;
}

// Jobs on a worker thread with their progress, cancellation and errors shown on the page and
// on the taskbar, optionally keeping the machine awake and coalescing their progress; the
// taskbar entry set by hand; the arguments of later starts of the showcase; two parties
// taking turns on one camera. The screenshot mode pictures the ends of both jobs.
class JobsPage : public QWidget, public ExtraScreenshots
{
    Q_OBJECT
public:
    // `instance` elects the showcase's primary; null when this run takes no part.
    explicit JobsPage(Zelvan::Util::SingleInstance* instance, QWidget* parent = nullptr);
    ~JobsPage() override;

    void takeExtraScreenshots(const Take& take) override;

private:
    struct Checksums;

    QWidget* createProgressDemo();
    QWidget* createFailureDemo();
    QWidget* createTaskbarDemo();
    QWidget* createInstanceDemo();
    QWidget* createTurnsDemo();
    void showOnTaskbar();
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
    QCheckBox* m_onTaskbar = nullptr;
    QLabel* m_progressCount = nullptr;
    QPushButton* m_startLoad = nullptr;
    QLabel* m_loadResult = nullptr;

    // The entry set by hand, made once the page is in its window.
    Zelvan::Util::TaskbarProgress* m_taskbar = nullptr;
    QSpinBox* m_taskbarValue = nullptr;
    QComboBox* m_taskbarState = nullptr;
    QSpinBox* m_taskbarCount = nullptr;
    QLabel* m_taskbarShown = nullptr;

    Zelvan::Util::SingleInstance* const m_instance;
    QListWidget* m_starts = nullptr;

    ExclusiveService m_camera;
    QLabel* m_cameraHolder = nullptr;
    QListWidget* m_cameraLog = nullptr;
};
