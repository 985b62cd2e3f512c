/*
 * Checks a destination folder while it is typed, and runs two kinds of disk work, measuring and
 * pruning, as jobs on a worker thread. A start function copies what the job needs from the widgets
 * into a shared result struct and posts the job; the job fills the struct, and the handlers on the
 * page's thread reset the buttons and show it. Progress, cancelling and errors take the same
 * route, so a job that stops early still shows what it got done. The sample caches that pruning
 * eats into live in a temporary folder and can be written again at any time no pruning runs.
 */
#include "pages/FilesPage.h"

#include "QtFolders.h"

#include <Util/FileUtils.h>
#include <Util/UnitsAndMeasures.h>

#include <Base/Widget/StyleHelpers.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

using namespace Zelvan::Util;

// What a measuring job found: written by the job on the worker thread, read on the page's
// thread once the job has ended (the service delivers the end after the job returned).
struct FilesPage::Measurement
{
    QString folder;
    // Set before the first entry is measured, so that a cancelled job can still say how many there
    // were.
    int entryCount = 0;
    // In the order of the listing, by name. It grows by one after each entry, so after a cancel or
    // an error it holds the entries that were finished.
    QVector<QPair<QString, long long>> sizes;
};

// What a pruning job did; the same hand-over as Measurement.
struct FilesPage::Pruning
{
    QString folder;
    int days = 0;
    int cacheCount = 0;
    // Counts the caches worked through, including those that lost no file.
    int pruned = 0;
    // The sum of the size before minus the size after, cache by cache.
    long long freed = 0;
};

namespace {

// The path is built from UTF-8 bytes. The temporary byte array lives to the end of the statement,
// long enough for the constructor to read it.
Zelvan::ioPath ToPath(const QString& text)
{
    return Zelvan::ioPath(text.toUtf8().constData());
}

QString FormatBytes(long long bytes)
{
    // A negative number is raised to 0 before the cast, which would otherwise turn -1 into
    // 18446744073709551615.
    return FormatFileSize(uint64_t(std::max(bytes, 0LL)), -1, SizeUnit::Bytes, KiloSize::Binary);
}

// The folder itself, or the nearest one above it that exists.
QString NearestExistingFolder(const QString& path)
{
    // Made absolute first, so that a relative path climbs through real folders and does not end at
    // ".".
    QString folder = QFileInfo(path).absoluteFilePath();
    // Climbs one level at a time: for "/home/new/sub" with only "/home" present it takes two
    // steps. A path that names a file is not a folder either, so it leads to the folder the file
    // is in.
    while (!QFileInfo(folder).isDir()) {
        const QString parent = QFileInfo(folder).path();
        // The root is its own parent. Without this test a root that does not exist would keep the
        // loop running for ever; it is returned as it is.
        if (parent == folder)
            break;
        folder = parent;
    }
    return folder;
}

// The layout comes back without a parent, so the caller has to add it to another layout, which
// then owns it. Rows with a field or bar that should take the spare width pass false for the
// stretch.
QHBoxLayout* Row(std::initializer_list<QWidget*> widgets, bool stretch = true)
{
    auto* row = new QHBoxLayout;
    for (QWidget* widget : widgets)
        row->addWidget(widget);
    if (stretch)
        row->addStretch();
    return row;
}

// Cache folders an application keeps, with files of different ages for the pruning.
struct Sample
{
    const char* path;
    int bytes;
    int ageDays;
};

// With the preset of 30 days, seven of the eleven files are old enough to go. They include both
// files of "Old export", so the table covers a cache that ends up empty as well as caches that
// lose a part.
const Sample s_samples[] = {
    {"Holiday video/preview-01.tmp", 180000, 0},
    {"Holiday video/preview-02.tmp", 240000, 3},
    {"Holiday video/waveform.cache", 64000, 45},
    {"Podcast/episode-12.peaks", 52000, 12},
    {"Podcast/episode-03.peaks", 48000, 95},
    {"Podcast/.index", 2000, 400},
    {"Thumbnails/0001.jpg", 9000, 1},
    {"Thumbnails/0002.jpg", 9500, 33},
    {"Thumbnails/0003.jpg", 8700, 33},
    {"Old export/render.mov.part", 420000, 200},
    {"Old export/render.log", 3000, 200},
};

} // namespace

FilesPage::FilesPage(QWidget* parent) : QWidget(parent)
{
    auto* jobs = new QHBoxLayout;
    jobs->addWidget(createSizesDemo(), 1);
    jobs->addWidget(createPruningDemo(), 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(createDestinationDemo());
    layout->addLayout(jobs, 1);
    layout->addWidget(createTemporaryFolderDemo());

    // Both need the widgets of the create functions above, the sample tree and the destination
    // labels among them, so they run after all of those.
    putSamplesBack();
    validateDestination();
}

FilesPage::~FilesPage()
{
    // The service waits for a running job when it goes: ask both to stop first.
    for (AsyncService::Task* task : {m_measuring, m_pruning}) {
        // A job that has ended is no longer in the service and needs no cancelling.
        if (m_jobs.contains(task))
            m_jobs.cancel(task);
    }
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
    // Each change of the text restarts the running timer, so a check runs once 300 ms have passed
    // without a change. The first text was set before this connection, so the constructor calls
    // validateDestination() itself.
    connect(m_validation, &QTimer::timeout, this, &FilesPage::validateDestination);
    connect(m_destination, &QLineEdit::textChanged, m_validation, qOverload<>(&QTimer::start));
    connect(m_revealDestination, &QPushButton::clicked, this, &FilesPage::revealDestination);

    auto* state = new QHBoxLayout;
    state->addWidget(m_destinationState, 1);
    state->addWidget(m_freeSpace);
    state->addWidget(m_revealDestination);
    auto* layout = new QFormLayout(box);
    layout->addRow(tr("Folder"), m_destination);
    layout->addRow(tr("Check"), state);
    return box;
}

QWidget* FilesPage::createSizesDemo()
{
    auto* box = new QGroupBox(tr("Sizes, measured on the worker thread"));
    m_measureFolder = new QLineEdit(GetStandardPath(QStandardPaths::HomeLocation));
    auto* home = new QPushButton(tr("Home"));
    auto* samples = new QPushButton(tr("Samples"));
    m_measure = new QPushButton(tr("Measure"));
    m_cancelMeasure = new QPushButton(tr("Cancel"));
    // Enabled only while a measuring job is posted; startMeasuring() and its handlers switch it
    // together with the Measure button.
    m_cancelMeasure->setEnabled(false);
    m_measureProgress = new QProgressBar;
    m_measureProgress->setRange(0, 100);
    m_measureProgress->setValue(0);
    m_measureStatus = new QLabel(tr("Each entry of the folder is measured in turn; Cancel stops after the entry "
                                    "being measured."));
    m_measureStatus->setWordWrap(true);
    m_sizes = new QTableWidget(0, 3);
    m_sizes->setHorizontalHeaderLabels({tr("Entry"), tr("Size"), tr("Share")});
    m_sizes->verticalHeader()->hide();
    m_sizes->verticalHeader()->setDefaultSectionSize(m_sizes->fontMetrics().height() + 6);
    m_sizes->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_sizes->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_sizes->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    m_sizes->setEditTriggers(QAbstractItemView::NoEditTriggers);

    connect(home, &QPushButton::clicked, this,
        [this] { m_measureFolder->setText(GetStandardPath(QStandardPaths::HomeLocation)); });
    connect(samples, &QPushButton::clicked, this, [this] { m_measureFolder->setText(samplesFolder()); });
    connect(m_measure, &QPushButton::clicked, this, &FilesPage::startMeasuring);
    // Reads m_measuring at the click, since each run has a task of its own. Capturing the pointer
    // here would freeze the value it has before the first job.
    connect(m_cancelMeasure, &QPushButton::clicked, this, [this] { m_jobs.cancel(m_measuring); });

    auto* layout = new QVBoxLayout(box);
    layout->addLayout(Row({m_measureFolder, home, samples}, false));
    layout->addLayout(Row({m_measure, m_cancelMeasure, m_measureProgress}, false));
    layout->addWidget(m_measureStatus);
    layout->addWidget(m_sizes, 1);
    return box;
}

QWidget* FilesPage::createPruningDemo()
{
    auto* box = new QGroupBox(tr("Pruning the sample caches on the worker thread"));
    m_days = new QSpinBox;
    m_days->setRange(0, 3650);
    m_days->setValue(30);
    m_days->setSuffix(tr(" days"));
    m_prune = new QPushButton(tr("Prune"));
    m_cancelPrune = new QPushButton(tr("Cancel"));
    m_cancelPrune->setEnabled(false);
    m_putBack = new QPushButton(tr("Put the samples back"));
    m_pruneProgress = new QProgressBar;
    m_pruneProgress->setRange(0, 100);
    m_pruneProgress->setValue(0);
    m_pruneStatus = new QLabel(tr("Each cache folder loses the files not changed for the chosen number of days, "
                                  "and goes when it ends up empty."));
    m_pruneStatus->setWordWrap(true);
    m_samples = new QTreeWidget;
    m_samples->setHeaderLabels({tr("Cache"), tr("Last changed"), tr("Size")});
    m_samples->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_samples->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_samples->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    m_samples->header()->setStretchLastSection(false);

    connect(m_prune, &QPushButton::clicked, this, &FilesPage::startPruning);
    connect(m_cancelPrune, &QPushButton::clicked, this, [this] { m_jobs.cancel(m_pruning); });
    connect(m_putBack, &QPushButton::clicked, this, &FilesPage::putSamplesBack);

    auto* olderThan = new QLabel(tr("Older than"));
    auto* layout = new QVBoxLayout(box);
    layout->addLayout(Row({olderThan, m_days, m_prune, m_cancelPrune, m_putBack}));
    layout->addWidget(m_pruneProgress);
    layout->addWidget(m_pruneStatus);
    layout->addWidget(m_samples, 1);
    // Without a temporary folder there are no samples to prune or write, so both buttons stay off.
    // Nothing else turns them on, as only the end of a pruning does and none can start.
    const bool usable = m_temporary.isValid();
    for (QWidget* widget : {static_cast<QWidget*>(m_prune), static_cast<QWidget*>(m_putBack)})
        widget->setEnabled(usable);
    return box;
}

QWidget* FilesPage::createTemporaryFolderDemo()
{
    auto* box =
        new QGroupBox(tr("The application's temporary folder (emptied at the next start, removed with the page)"));
    auto* path = new QLabel(m_temporary.isValid() ? QDir::toNativeSeparators(m_temporary.path())
                                                  : tr("Not available: %1").arg(m_temporary.errorString()));
    path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* reveal = new QPushButton(tr("Show in the file manager"));
    reveal->setEnabled(m_temporary.isValid());
    // Opens the folder of the sample caches inside the temporary folder, while the label shows the
    // temporary folder itself.
    connect(reveal, &QPushButton::clicked, this, [this] { ExploreFile(ToPath(samplesFolder()), {}); });
    auto* layout = new QHBoxLayout(box);
    layout->addWidget(path, 1);
    layout->addWidget(reveal);
    return box;
}

// Decides the state text, the field's style, the button and the free space together, so the four
// describe the same text.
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
    m_freeSpace->setText(free < 0 ? QString() : tr("%1 free for you").arg(FormatBytes(free)));
}

void FilesPage::revealDestination()
{
    // A folder that does not exist yet is shown through the nearest one that does.
    ExploreFile(ToPath(NearestExistingFolder(m_destination->text())), {});
}

void FilesPage::startMeasuring()
{
    // Cleaned first, so that doubled or trailing separators do not show up in the messages. An
    // empty field stays empty and is turned away as not a folder.
    const QString folder = QDir::cleanPath(m_measureFolder->text());
    if (!QFileInfo(folder).isDir()) {
        m_measureStatus->setText(tr("%1 is not a folder.").arg(folder));
        return;
    }
    // Off until the job has ended: a second run would overwrite m_measuring, and the first could
    // no longer be cancelled from the page.
    m_measure->setEnabled(false);
    m_cancelMeasure->setEnabled(true);
    m_measureProgress->setValue(0);
    m_measureStatus->setText(tr("Waiting for the worker..."));

    // Shared by the job and its handlers, so it lives until the last of them is gone.
    auto measurement = std::make_shared<Measurement>();
    measurement->folder = folder;
    // The job holds only its own data, never the page's widgets.
    AsyncService::TaskRunner runner = m_jobs.post([measurement](AsyncService::Reporter* reporter) {
        const QFileInfoList entries =
            QDir(measurement->folder)
                .entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        measurement->entryCount = entries.size();
        for (int index = 0; index < entries.size(); ++index) {
            // Leaves the job by an exception, between two entries; the sizes appended so far stay
            // in the struct.
            reporter->throwIfCancelled();
            const QFileInfo& entry = entries[index];
            measurement->sizes.append({entry.fileName(), GetPathSize(ToPath(entry.filePath()))});
            // Multiplied before the division, as whole numbers would otherwise give 0 until the
            // last entry: three entries report 33, 66 and 100. An empty folder never enters the
            // loop, so there is no division by zero.
            reporter->reportProgress(100 * (index + 1) / entries.size());
        }
    });
    m_measuring = runner.task;
    // The common end of the three outcomes. Clearing m_measuring keeps the page from holding a
    // task that has ended.
    auto done = [this, measurement](const QString& status) {
        m_measuring = nullptr;
        m_measure->setEnabled(true);
        m_cancelMeasure->setEnabled(false);
        showMeasurement(*measurement, status);
    };
    runner
        .onProgress([this](int percent) {
            m_measureProgress->setValue(percent);
            m_measureStatus->setText(tr("Measuring..."));
        })
        .onCancelled([done, measurement] {
            done(tr("Cancelled after %1 of %2 entries; the largest so far:")
                     .arg(measurement->sizes.size())
                     .arg(measurement->entryCount));
        })
        .onError([done](std::exception_ptr) { done(tr("The measuring failed.")); })
        .onFinished([done, measurement] {
            // Summed here for the status line; showMeasurement() makes its own total for the
            // shares, since it is also called after a cancel or an error.
            long long total = 0;
            for (const auto& entry : measurement->sizes)
                total += entry.second;
            done(tr("%1 in %2 entries of %3, largest first:")
                     .arg(FormatBytes(total))
                     .arg(measurement->sizes.size())
                     .arg(QDir::toNativeSeparators(measurement->folder)));
        });
}

void FilesPage::showMeasurement(const Measurement& measurement, const QString& status)
{
    m_measureStatus->setText(status);
    QVector<QPair<QString, long long>> sizes = measurement.sizes;
    // Stable, so entries of equal size keep the order by name they were listed in. It sorts a
    // copy, as the measurement is passed as const.
    std::stable_sort(sizes.begin(), sizes.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    long long total = 0;
    for (const auto& entry : sizes)
        total += entry.second;
    // Drops surplus rows of an earlier run; in the rows that remain, setItem() deletes the item it
    // replaces.
    m_sizes->setRowCount(sizes.size());
    for (int row = 0; row < sizes.size(); ++row) {
        auto* size = new QTableWidgetItem(FormatBytes(sizes[row].second));
        size->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Sizes of 300 and 100 give 75.0 % and 25.0 %. When all entries are empty the total is 0
        // and a dash avoids the division.
        const QString share =
            total > 0 ? QStringLiteral("%1 %").arg(100.0 * sizes[row].second / total, 0, 'f', 1) : QStringLiteral("-");
        auto* shareItem = new QTableWidgetItem(share);
        shareItem->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_sizes->setItem(row, 0, new QTableWidgetItem(sizes[row].first));
        m_sizes->setItem(row, 1, size);
        m_sizes->setItem(row, 2, shareItem);
    }
}

void FilesPage::startPruning()
{
    m_prune->setEnabled(false);
    // Writing the samples while the worker deletes them would mix the two, so this button is off
    // during the job as well.
    m_putBack->setEnabled(false);
    m_cancelPrune->setEnabled(true);
    m_pruneProgress->setValue(0);
    m_pruneStatus->setText(tr("Waiting for the worker (jobs run one at a time)..."));

    auto pruning = std::make_shared<Pruning>();
    pruning->folder = samplesFolder();
    // Read here on the page's thread, so the job uses the number chosen at the start, whatever
    // happens to the spin box later.
    pruning->days = m_days->value();
    AsyncService::TaskRunner runner = m_jobs.post([pruning](AsyncService::Reporter* reporter) {
        const QFileInfoList caches =
            QDir(pruning->folder).entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
        pruning->cacheCount = caches.size();
        for (int index = 0; index < caches.size(); ++index) {
            reporter->throwIfCancelled();
            const QString cache = caches[index].filePath();
            // Has to be measured before RemoveDir(), since the freed space is worked out from the
            // difference.
            const long long before = GetPathSize(ToPath(cache));
            RemoveDir(cache, pruning->days, true);
            // A cache that ended up empty is gone: there is nothing left to measure.
            const long long after = QFileInfo::exists(cache) ? GetPathSize(ToPath(cache)) : 0;
            // Updated after the cache is done, so a cancel, which takes effect between caches,
            // leaves both numbers matching.
            pruning->freed += before - after;
            ++pruning->pruned;
            reporter->reportProgress(100 * (index + 1) / caches.size());
        }
    });
    m_pruning = runner.task;
    auto done = [this, pruning](const QString& status) {
        m_pruning = nullptr;
        m_prune->setEnabled(true);
        m_putBack->setEnabled(true);
        m_cancelPrune->setEnabled(false);
        showPruning(*pruning, status);
    };
    runner
        .onProgress([this](int percent) {
            m_pruneProgress->setValue(percent);
            m_pruneStatus->setText(tr("Pruning..."));
        })
        .onCancelled([done] { done(tr("Cancelled.")); })
        .onError([done](std::exception_ptr) { done(tr("The pruning failed.")); })
        .onFinished([done] { done(QString()); });
}

void FilesPage::showPruning(const Pruning& pruning, const QString& status)
{
    // Finishing passes an empty status, so the line starts with the counts; a cancel or an error
    // puts its own sentence in front. The counts hold in each case, as they cover the caches that
    // were done.
    m_pruneStatus->setText((status.isEmpty() ? QString() : status + ' ')
        + tr("%1 of %2 caches pruned of files not changed for %3 days; %4 freed.")
              .arg(pruning.pruned)
              .arg(pruning.cacheCount)
              .arg(pruning.days)
              .arg(FormatBytes(pruning.freed)));
    // Reads the folder again, so the tree shows what is really left on the disk.
    showSamples();
}

void FilesPage::putSamplesBack()
{
    if (!m_temporary.isValid())
        return;
    const QDateTime now = QDateTime::currentDateTime();
    for (const Sample& sample : s_samples) {
        const QString path = QDir(samplesFolder()).filePath(QString::fromUtf8(sample.path));
        // QFile creates no folders, and pruning may have removed this one. An existing folder is
        // left as it is.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        // Opening for writing empties an existing file, so sizes and ages start afresh. A file
        // that cannot be opened is passed over and the others are still written.
        if (!file.open(QIODevice::WriteOnly))
            continue;
        file.write(QByteArray(sample.bytes, 'z'));
        // Written out first: the closing write would make the file new again.
        file.flush();
        // Set while the file is open, as QFile demands. Age is counted back from one common
        // moment: "preview-02.tmp" gets the time of three days ago.
        file.setFileTime(now.addDays(-sample.ageDays), QFileDevice::FileModificationTime);
    }
    m_pruneProgress->setValue(0);
    showSamples();
}

void FilesPage::showSamples()
{
    m_samples->clear();
    const QDateTime now = QDateTime::currentDateTime();
    // Hidden is asked for here and for the files below; otherwise "Podcast/.index" would count in
    // the size of its cache but be absent from the tree.
    const QFileInfoList caches =
        QDir(samplesFolder()).entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& cache : caches) {
        // Given a parent, an item adds itself to the tree, which owns it, so the placeholder items
        // below need no variable.
        auto* cacheItem = new QTreeWidgetItem(
            m_samples, {cache.fileName(), QString(), FormatBytes(GetPathSize(ToPath(cache.filePath())))});
        cacheItem->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        // Newest first.
        const QFileInfoList files = QDir(cache.filePath()).entryInfoList(QDir::Files | QDir::Hidden, QDir::Time);
        for (const QFileInfo& file : files) {
            // daysTo() counts midnights passed, not spans of 24 hours: a file changed at 23:50
            // reads "yesterday" ten minutes into the next day.
            const qint64 days = file.lastModified().daysTo(now);
            const QString age = days == 0 ? tr("today") : days == 1 ? tr("yesterday") : tr("%1 days ago").arg(days);
            auto* fileItem = new QTreeWidgetItem(cacheItem, {file.fileName(), age, FormatBytes(file.size())});
            fileItem->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        }
        if (files.isEmpty())
            new QTreeWidgetItem(cacheItem, {tr("(empty)")});
    }
    if (caches.isEmpty())
        new QTreeWidgetItem(m_samples, {tr("(no caches left)")});
    m_samples->expandAll();
}

// The one place that names the folder, so that writing, pruning, listing and the "Samples" button
// agree on it.
QString FilesPage::samplesFolder() const
{
    return m_temporary.filePath(QStringLiteral("caches"));
}

// Keeps the event loop turning while it waits, so that the job's handlers can run on this thread
// and update the page. Takes the task by value, because those handlers set the member it came from
// to null. After 20 seconds it returns even if the job is still there.
void FilesPage::waitFor(AsyncService::Task* task)
{
    const QDeadlineTimer deadline(20000);
    while (m_jobs.contains(task) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
}

void FilesPage::takeExtraScreenshots(const Take& take)
{
    // The folder of Qt's libraries (a long list), cancelled once the first entry is measured.
    m_measureFolder->setText(qtFolder(QLibraryInfo::LibrariesPath));
    startMeasuring();
    // Kept in a local because the job's end sets m_measuring to null while events are processed
    // below.
    AsyncService::Task* const measuring = m_measuring;
    const QDeadlineTimer deadline(20000);
    // startMeasuring() has set the bar to 0, so a value above 0 comes from this job. The bar moves
    // at the first whole percent: with 250 entries that is the third, as 100 * 3 / 250 gives 1.
    // The loop also ends when the job does or the time is up.
    while (m_jobs.contains(measuring) && m_measureProgress->value() == 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    // A short folder may be finished by now, and then there is nothing to cancel.
    if (m_jobs.contains(measuring))
        m_jobs.cancel(measuring);
    // The picture needs the cancelled state, which the page shows once the handler has run.
    waitFor(measuring);
    take(QStringLiteral("measure-cancelled"), window());

    m_measureFolder->setText(samplesFolder());
    startMeasuring();
    waitFor(m_measuring);
    take(QStringLiteral("measured"), window());

    // Set explicitly, so the picture does not depend on a number chosen earlier on the page.
    m_days->setValue(30);
    startPruning();
    waitFor(m_pruning);
    take(QStringLiteral("pruned"), window());

    // Undoes the pruning, so the page is left with its full set of samples.
    putSamplesBack();
}
