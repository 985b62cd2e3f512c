#pragma once

#include <Util/TemporaryDir.h>

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTimer;

// Where an application puts its output: a destination folder checked as the user types,
// with its free space and a way to show it; a folder tree measured and pruned of old
// files; and a temporary folder of the application's own.
class FilesPage : public QWidget
{
    Q_OBJECT
public:
    explicit FilesPage(QWidget* parent = nullptr);

private:
    QWidget* createDestinationDemo();
    QWidget* createSizeAndPruningDemo();
    QWidget* createTemporaryFolderDemo();

    void validateDestination();
    void revealDestination();
    // Each a single library call, so that it can move onto a worker job unchanged.
    void measureSamples();
    void pruneSamples(int days);
    void addSampleFiles();

    QString samplesFolder() const;

    Zelvan::Util::TemporaryDir m_temporary;
    QLineEdit* m_destination = nullptr;
    QLabel* m_destinationState = nullptr;
    QLabel* m_freeSpace = nullptr;
    QPushButton* m_revealDestination = nullptr;
    QTimer* m_validation = nullptr;
    QLabel* m_sampleSize = nullptr;
    QLabel* m_pruneResult = nullptr;
    QLabel* m_samplesListing = nullptr;
};
