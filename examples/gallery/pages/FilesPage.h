#pragma once

#include "ExtraScreenshots.h"

#include <Util/AsyncService.h>
#include <Util/TemporaryDir.h>

#include <QWidget>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTimer;
class QTreeWidget;

// Where an application puts its output: a destination folder checked as the user types,
// with its free space and a way to show it; the sizes of a folder's entries measured, and
// cache folders pruned of old files, as jobs on a worker thread with progress and Cancel;
// and a temporary folder of the application's own, which holds the sample caches.
class FilesPage : public QWidget, public ExtraScreenshots
{
    Q_OBJECT
public:
    explicit FilesPage(QWidget* parent = nullptr);
    ~FilesPage() override;

    void takeExtraScreenshots(const Take& take) override;

private:
    struct Measurement;
    struct Pruning;

    QWidget* createDestinationDemo();
    QWidget* createSizesDemo();
    QWidget* createPruningDemo();
    QWidget* createTemporaryFolderDemo();

    void validateDestination();
    void revealDestination();

    void startMeasuring();
    void showMeasurement(const Measurement& measurement, const QString& status);
    void startPruning();
    void showPruning(const Pruning& pruning, const QString& status);
    void putSamplesBack();
    void showSamples();
    // Runs the event loop until `task` has ended (at most 20 s), for the picture run.
    void waitFor(Zelvan::Util::AsyncService::Task* task);

    QString samplesFolder() const;

    Zelvan::Util::TemporaryDir m_temporary;
    // After the folder its jobs work in: it goes first, waiting for a running job.
    Zelvan::Util::AsyncService m_jobs;
    // The running jobs, or null; only compared, never dereferenced.
    Zelvan::Util::AsyncService::Task* m_measuring = nullptr;
    Zelvan::Util::AsyncService::Task* m_pruning = nullptr;

    QLineEdit* m_destination = nullptr;
    QLabel* m_destinationState = nullptr;
    QLabel* m_freeSpace = nullptr;
    QPushButton* m_revealDestination = nullptr;
    QTimer* m_validation = nullptr;

    QLineEdit* m_measureFolder = nullptr;
    QPushButton* m_measure = nullptr;
    QPushButton* m_cancelMeasure = nullptr;
    QProgressBar* m_measureProgress = nullptr;
    QLabel* m_measureStatus = nullptr;
    QTableWidget* m_sizes = nullptr;

    QSpinBox* m_days = nullptr;
    QPushButton* m_prune = nullptr;
    QPushButton* m_cancelPrune = nullptr;
    QPushButton* m_putBack = nullptr;
    QProgressBar* m_pruneProgress = nullptr;
    QLabel* m_pruneStatus = nullptr;
    QTreeWidget* m_samples = nullptr;
};
