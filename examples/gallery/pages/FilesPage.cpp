#include "pages/FilesPage.h"

#include <Util/FileUtils.h>

#include <Base/Widget/StyleHelpers.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

using namespace Zelvan::Util;

namespace {

Zelvan::ioPath ToPath(const QString& text)
{
    return Zelvan::ioPath(text.toUtf8().constData());
}

// The folder itself, or the nearest one above it that exists.
QString NearestExistingFolder(const QString& path)
{
    QString folder = QFileInfo(path).absoluteFilePath();
    while (!QFileInfo(folder).isDir()) {
        const QString parent = QFileInfo(folder).path();
        if (parent == folder)
            break;
        folder = parent;
    }
    return folder;
}

QHBoxLayout* LeftAligned(QWidget* widget)
{
    auto* row = new QHBoxLayout;
    row->addWidget(widget);
    row->addStretch();
    return row;
}

QString FormatBytes(long long bytes)
{
    return QLocale().formattedDataSize(bytes);
}

// A few files of different ages, for the pruning to choose from.
struct Sample
{
    const char* name;
    int bytes;
    int ageDays;
};

const Sample s_samples[] = {
    {"today.log", 12000, 0},
    {"last week/notes.txt", 3400, 6},
    {"last month/render.tmp", 250000, 31},
    {"last month/.thumbnail", 8000, 31},
    {"last year/archive.bin", 90000, 365},
};

} // namespace

FilesPage::FilesPage(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(createDestinationDemo());
    layout->addWidget(createSizeAndPruningDemo());
    layout->addWidget(createTemporaryFolderDemo());
    layout->addStretch();

    addSampleFiles();
    validateDestination();
}

QWidget* FilesPage::createDestinationDemo()
{
    auto* box = new QGroupBox(tr("Destination folder"));
    m_destination = new QLineEdit(GetZelvanLibraryPath(QStringLiteral("ZQtUtil Gallery")));
    m_destinationState = new QLabel;
    m_freeSpace = new QLabel;
    m_revealDestination = new QPushButton(tr("Show in the file manager"));

    // Validation probes the disk: wait until the typing pauses.
    m_validation = new QTimer(this);
    m_validation->setSingleShot(true);
    m_validation->setInterval(300);
    connect(m_validation, &QTimer::timeout, this, &FilesPage::validateDestination);
    connect(m_destination, &QLineEdit::textChanged, m_validation, qOverload<>(&QTimer::start));
    connect(m_revealDestination, &QPushButton::clicked, this, &FilesPage::revealDestination);

    auto* layout = new QFormLayout(box);
    layout->addRow(tr("Folder"), m_destination);
    layout->addRow(tr("Check"), m_destinationState);
    layout->addRow(tr("Free space"), m_freeSpace);
    layout->addRow(QString(), LeftAligned(m_revealDestination));
    return box;
}

QWidget* FilesPage::createSizeAndPruningDemo()
{
    auto* box = new QGroupBox(tr("Size and pruning of a folder tree"));
    m_samplesListing = new QLabel;
    m_samplesListing->setWordWrap(true);
    m_sampleSize = new QLabel;
    m_pruneResult = new QLabel;
    auto* measure = new QPushButton(tr("Measure"));
    auto* days = new QSpinBox;
    days->setRange(0, 3650);
    days->setValue(30);
    days->setSuffix(tr(" days old"));
    auto* prune = new QPushButton(tr("Remove files at least"));
    auto* refill = new QPushButton(tr("Put the samples back"));

    connect(measure, &QPushButton::clicked, this, &FilesPage::measureSamples);
    connect(prune, &QPushButton::clicked, this, [this, days] { pruneSamples(days->value()); });
    connect(refill, &QPushButton::clicked, this, &FilesPage::addSampleFiles);

    auto* actions = new QHBoxLayout;
    actions->addWidget(measure);
    actions->addSpacing(16);
    actions->addWidget(prune);
    actions->addWidget(days);
    actions->addSpacing(16);
    actions->addWidget(refill);
    actions->addStretch();

    auto* layout = new QFormLayout(box);
    layout->addRow(tr("Files"), m_samplesListing);
    layout->addRow(tr("Size"), m_sampleSize);
    layout->addRow(QString(), m_pruneResult);
    layout->addRow(actions);
    return box;
}

QWidget* FilesPage::createTemporaryFolderDemo()
{
    auto* box = new QGroupBox(tr("The application's temporary folder"));
    auto* path = new QLabel(m_temporary.isValid() ? QDir::toNativeSeparators(m_temporary.path())
                                                  : tr("Not available: %1").arg(m_temporary.errorString()));
    path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* explanation = new QLabel(tr("Under a base folder for this application, its major version and its program, "
                                      "emptied when the application starts again. It goes away with the page."));
    explanation->setWordWrap(true);
    auto* reveal = new QPushButton(tr("Show in the file manager"));
    reveal->setEnabled(m_temporary.isValid());
    connect(reveal, &QPushButton::clicked, this, [this] { ExploreFile(ToPath(samplesFolder()), {}); });

    auto* layout = new QFormLayout(box);
    layout->addRow(tr("Folder"), path);
    layout->addRow(QString(), explanation);
    layout->addRow(QString(), LeftAligned(reveal));
    return box;
}

void FilesPage::validateDestination()
{
    const QString folder = m_destination->text();
    QString problem;
    const bool valid = IsThisPathValid(folder, &problem);
    m_destinationState->setText(valid ? tr("Usable") : problem);
    Util::applyStyleHint(m_destination, valid ? QStringLiteral("normal") : QStringLiteral("error"));
    m_revealDestination->setEnabled(valid);

    // A folder still to be made will be on the volume of the nearest existing one.
    const long long free = valid ? GetAvailableDiskSpace(ToPath(NearestExistingFolder(folder))) : -1;
    m_freeSpace->setText(free < 0 ? tr("unknown") : tr("%1 available to you").arg(FormatBytes(free)));
}

void FilesPage::revealDestination()
{
    // A folder that does not exist yet is shown through the nearest one that does.
    ExploreFile(ToPath(NearestExistingFolder(m_destination->text())), {});
}

QString FilesPage::samplesFolder() const
{
    return m_temporary.filePath(QStringLiteral("samples"));
}

void FilesPage::addSampleFiles()
{
    if (!m_temporary.isValid())
        return;
    for (const Sample& sample : s_samples) {
        const QString path = QDir(samplesFolder()).filePath(QString::fromUtf8(sample.name));
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            continue;
        file.write(QByteArray(sample.bytes, 'z'));
        file.setFileTime(QDateTime::currentDateTime().addDays(-sample.ageDays), QFileDevice::FileModificationTime);
    }
    measureSamples();
    m_pruneResult->clear();
}

void FilesPage::measureSamples()
{
    m_sampleSize->setText(FormatBytes(GetPathSize(ToPath(samplesFolder()))));
    QStringList names;
    QDirIterator files(samplesFolder(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext())
        names.append(QDir(samplesFolder()).relativeFilePath(files.next()));
    names.sort();
    m_samplesListing->setText(names.isEmpty() ? tr("none") : names.join(QStringLiteral(", ")));
}

void FilesPage::pruneSamples(int days)
{
    RemoveDir(samplesFolder(), days, false);
    m_pruneResult->setText(tr("Removed what was last changed %1 or more days ago.").arg(days));
    measureSamples();
}
