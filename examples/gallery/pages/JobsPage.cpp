/*
 * The page posts jobs to one AsyncService and shows how each ends; beside that it sets a taskbar
 * entry by hand, lists the arguments that later starts of the program send, and logs two clients
 * sharing one camera. A job's lambda runs on the worker thread and touches no widget: it leaves
 * its results in a shared Checksums or throws, and callbacks chained to the TaskRunner carry
 * progress and the outcome to the labels and buttons. A start disables its own button and the
 * ending callback enables it again, so m_scan and m_load each stand for one job at a time. The
 * picture run drives the same start methods and pumps events until the jobs have ended.
 */
#include "pages/JobsPage.h"

#include "QtFolders.h"

#include <Util/SingleInstance.h>
#include <Util/UnitsAndMeasures.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTime>
#include <QVBoxLayout>

#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

using Zelvan::Util::AsyncService;

// What the checksum job found: written on the worker thread, read on the page's thread once
// the job has ended.
struct JobsPage::Checksums
{
    // Filled in before the job is posted, so the worker finds it set and needs no lock.
    QString folder;
    // Files whose reading loop ended. One cut short by a cancel is not counted, though the part of
    // it already read is in `bytes`.
    int files = 0;
    qint64 bytes = 0;
    qint64 milliseconds = 0;
    // Set together with `milliseconds` at the very end of the job, so after a cancel it is still
    // empty and the status must not show it.
    QByteArray combined;
    int reported = 0; // progress values
};

namespace {

// What the failing job stumbles over.
const char* const s_settingsPath = "/nonexistent/gallery/settings.ini";

// Rethrows the stored exception, because an exception_ptr gives no other access to its type or
// text. `error` must hold an exception: rethrowing a null pointer is undefined.
QString errorText(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QObject::tr("an unknown error");
    }
}

// `bytes` must not be negative, as the cast to unsigned would turn -1 into an enormous size.
QString formatBytes(qint64 bytes)
{
    using namespace Zelvan::Util;
    return FormatFileSize(uint64_t(bytes), -1, SizeUnit::Bytes, KiloSize::Binary);
}

} // namespace

// `instance` may be null, which createInstanceDemo() checks before it connects anything. The
// stretch of 1 on the last demo gives the camera log the spare height.
JobsPage::JobsPage(Zelvan::Util::SingleInstance* instance, QWidget* parent) : QWidget(parent), m_instance(instance)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(createProgressDemo());
    layout->addWidget(createFailureDemo());
    auto* row = new QHBoxLayout;
    row->addWidget(createTaskbarDemo());
    row->addWidget(createInstanceDemo());
    layout->addLayout(row);
    layout->addWidget(createTurnsDemo(), 1);
}

// This body runs before the members are destroyed, so the cancel reaches the job before m_jobs
// starts to wait for it. While it is reading files, the job notices at its next chunk; without the
// cancel, closing the page would last as long as the rest of the checksums.
JobsPage::~JobsPage()
{
    // The service waits for a running job when it goes; ask the scan to stop first.
    if (m_jobs.contains(m_scan))
        m_jobs.cancel(m_scan);
}

QWidget* JobsPage::createProgressDemo()
{
    auto* box = new QGroupBox(tr("A job with progress: checksums of every file in the folder of Qt's libraries"));
    auto* rows = new QVBoxLayout(box);
    auto* layout = new QHBoxLayout;
    m_startScan = new QPushButton(tr("Checksum the folder"));
    m_cancelScan = new QPushButton(tr("Cancel"));
    m_cancelScan->setEnabled(false);
    m_scanProgress = new QProgressBar;
    m_scanProgress->setRange(0, 100);
    m_scanProgress->setValue(0);
    m_scanStatus = new QLabel(tr("Not started."));
    m_scanStatus->setMinimumWidth(300);
    m_scanStatus->setWordWrap(true);
    connect(m_startScan, &QPushButton::clicked, this, &JobsPage::startScan);
    // Reads m_scan at the time of the click, not of the connection. startScan() enables the button
    // and sets m_scan within one event, so no click can fall between the two.
    connect(m_cancelScan, &QPushButton::clicked, this, [this] { m_jobs.cancel(m_scan); });
    layout->addWidget(m_startScan);
    layout->addWidget(m_cancelScan);
    layout->addWidget(m_scanProgress, 1);
    layout->addWidget(m_scanStatus);
    rows->addLayout(layout);

    auto* options = new QHBoxLayout;
    m_keepAwake = new QCheckBox(tr("Keep the machine awake while it runs"));
    m_coalesce = new QCheckBox(tr("Coalesce its progress (the latest value every 40 ms)"));
    m_onTaskbar = new QCheckBox(tr("Show it on the taskbar"));
    m_onTaskbar->setChecked(true);
    m_progressCount = new QLabel;
    options->addWidget(m_keepAwake);
    options->addWidget(m_coalesce);
    options->addWidget(m_onTaskbar);
    options->addWidget(m_progressCount, 1);
    rows->addLayout(options);
    return box;
}

void JobsPage::startScan()
{
    // Locked until `done` runs, since m_scan, the bar and the status label have room for one scan
    // only.
    m_startScan->setEnabled(false);
    m_cancelScan->setEnabled(true);
    m_scanProgress->setValue(0);
    m_scanStatus->setText(tr("Reading on the worker thread..."));

    // Shared by the job and its callbacks, so it stays alive until the last of them is gone,
    // whichever thread that is on.
    auto checksums = std::make_shared<Checksums>();
    checksums->folder = qtFolder(QLibraryInfo::LibrariesPath);
    AsyncService::TaskRunner runner = m_jobs.post([checksums](AsyncService::Reporter* reporter) {
        QElapsedTimer clock;
        clock.start();
        QStringList files;
        qint64 total = 0;
        // Symbolic links are left out because library folders often hold several links to one
        // file, which would then be read and counted more than once.
        QDirIterator found(checksums->folder, QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
        while (found.hasNext()) {
            files.append(found.next());
            total += found.fileInfo().size();
        }
        // The combined checksum depends on the order of the files, and a directory walk promises
        // none. Sorting makes the same folder give the same result each time.
        files.sort();

        QCryptographicHash combined(QCryptographicHash::Sha256);
        // One buffer of 1 MiB serves all files, so memory use does not grow with the size of a
        // file. It is left uninitialised because read() fills the part that is used.
        QByteArray chunk(1 << 20, Qt::Uninitialized);
        qint64 done = 0;
        for (const QString& path : files) {
            QFile file(path);
            // A file that cannot be opened is passed over: it enters neither the file count nor
            // the combined checksum, and the job goes on.
            if (!file.open(QIODevice::ReadOnly))
                continue;
            QCryptographicHash hash(QCryptographicHash::Sha256);
            // read() gives 0 at the end of the file and -1 on failure; both end the loop.
            for (qint64 read; (read = file.read(chunk.data(), chunk.size())) > 0;) {
                // Leaves the job by an exception if a cancel was asked for, which leads to
                // onCancelled below. Checked once per chunk, so at most 1 MiB more is read after
                // the check that missed the request.
                reporter->throwIfCancelled();
                // fromRawData() wraps the buffer without copying it. That holds here because
                // addData() has consumed the bytes before the next read() overwrites them;
                // int(read) fits, as a read is at most the chunk's 1 MiB.
                hash.addData(QByteArray::fromRawData(chunk.constData(), int(read)));
                done += read;
                // Kept up to date chunk by chunk, not set at the end, so that the message after a
                // cancel can tell how much was read.
                checksums->bytes = done;
                ++checksums->reported;
                // Multiplies before dividing, in 64 bits: 3 MiB done of 8 MiB gives 300 / 8 = 37,
                // where dividing first would give 0 until the end. A total of 0 is reported as
                // 100, which avoids a division by zero.
                reporter->reportProgress(total > 0 ? int(100 * done / total) : 100);
            }
            // Feeds in the file's 32-byte digest, not its contents. Paths are not hashed, so a
            // renamed file that keeps its place in the sorted order leaves the result unchanged.
            combined.addData(hash.result());
            ++checksums->files;
        }
        checksums->combined = combined.result();
        checksums->milliseconds = clock.elapsed();
    });
    // Kept to recognise the job in contains() and to cancel it; `done` sets it back to null.
    m_scan = runner.task;
    // The three options are read once, here. Ticking a box while the scan runs takes effect at the
    // next start.
    if (m_keepAwake->isChecked())
        runner.keepAwake(tr("Checksums of Qt's libraries"));
    if (m_coalesce->isChecked())
        runner.coalesceProgress();
    if (m_onTaskbar->isChecked())
        runner.showProgressOn(window()); // the bar, red if it fails, gone when it ends
    // Counts the values that reach the page, while `reported` counts those the worker sent. With
    // coalescing on, the first can be much the smaller of the two.
    auto delivered = std::make_shared<int>(0);
    m_progressCount->clear();
    // The common ending of all three outcomes; each passes only its own status text. It must run
    // for whichever one occurs, or the start button would stay disabled. Reading `reported` needs
    // no lock here, because the worker has finished writing.
    auto done = [this, checksums, delivered](const QString& status) {
        m_scan = nullptr;
        m_scanStatus->setText(status);
        m_startScan->setEnabled(true);
        m_cancelScan->setEnabled(false);
        m_progressCount->setText(
            tr("%1 progress values reported, %2 delivered.").arg(checksums->reported).arg(*delivered));
    };
    runner
        .onProgress([this, delivered](int percent) {
            ++*delivered;
            m_scanProgress->setValue(percent);
        })
        .onCancelled([done, checksums] {
            done(tr("Cancelled after %1 files (%2).").arg(checksums->files).arg(formatBytes(checksums->bytes)));
        })
        .onError([done](std::exception_ptr error) { done(tr("Failed: %1").arg(errorText(error))); })
        .onFinished([done, checksums] {
            // Shows the first 16 hex digits, 8 of the digest's 32 bytes, to keep the label short.
            done(tr("%1 files, %2 in %3 ms; together %4...")
                     .arg(checksums->files)
                     .arg(formatBytes(checksums->bytes))
                     .arg(checksums->milliseconds)
                     .arg(QString::fromLatin1(checksums->combined.toHex().left(16))));
        });
}

QWidget* JobsPage::createFailureDemo()
{
    auto* box = new QGroupBox(tr("A job that fails"));
    auto* layout = new QHBoxLayout(box);
    m_startLoad = new QPushButton(tr("Load the settings"));
    m_loadResult = new QLabel(tr("Not started."));
    m_loadResult->setWordWrap(true);
    connect(m_startLoad, &QPushButton::clicked, this, &JobsPage::startLoading);
    layout->addWidget(m_startLoad);
    layout->addWidget(m_loadResult, 1);
    return box;
}

// The job's exception is caught on the worker side and comes back as an exception_ptr in onError.
// There is no onCancelled handler, as nothing on this page cancels m_load.
void JobsPage::startLoading()
{
    m_startLoad->setEnabled(false);
    m_loadResult->setText(tr("Loading..."));
    AsyncService::TaskRunner runner = m_jobs.post([](AsyncService::Reporter*) {
        // A stream that fails to open does not throw by default, so its state is tested and the
        // exception thrown by hand.
        std::ifstream settings(s_settingsPath);
        if (!settings)
            throw std::runtime_error(std::string("Cannot open ") + s_settingsPath);
    });
    m_load = runner.task;
    runner.showProgressOn(window())
        .onError([this](std::exception_ptr error) {
            m_load = nullptr;
            m_loadResult->setText(tr("The job failed: %1").arg(errorText(error)));
            m_startLoad->setEnabled(true);
        })
        .onFinished([this] {
            m_load = nullptr;
            m_loadResult->setText(tr("Loaded."));
            m_startLoad->setEnabled(true);
        });
}

// Keeps processing events while it waits, since the job's callbacks change widgets on this thread
// and could not run if it blocked. Returns at once for a job that has already ended, and after 20
// s even if the job is still running.
void JobsPage::waitFor(AsyncService::Task* task)
{
    const QDeadlineTimer deadline(20000);
    while (m_jobs.contains(task) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
}

void JobsPage::takeExtraScreenshots(const Take& take)
{
    // The checksums, their progress coalesced, are cancelled a little way in; the loading
    // fails by itself.
    m_coalesce->setChecked(true);
    startScan();
    // A copy, because `done` sets m_scan to null while events are processed below; the loop and
    // the cancel need a value that stays the same.
    AsyncService::Task* const scan = m_scan;
    const QDeadlineTimer deadline(20000);
    // Ends at 5 %, when the job is over, or after 20 s, whichever comes first. A small folder may
    // be finished before 5 % is seen, hence the second contains() before the cancel.
    while (m_jobs.contains(scan) && m_scanProgress->value() < 5 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    if (m_jobs.contains(scan))
        m_jobs.cancel(scan);
    waitFor(scan);
    startLoading();
    // startLoading() has set m_load by the time it returns, and the argument is copied before any
    // event can reset it.
    waitFor(m_load);
    showOnTaskbar();
    take(QStringLiteral("ended"), window());
}

QWidget* JobsPage::createTaskbarDemo()
{
    using State = Zelvan::Util::TaskbarProgress::State;
    auto* box = new QGroupBox(tr("The window's taskbar entry, by hand"));
    auto* rows = new QVBoxLayout(box);
    auto* controls = new QHBoxLayout;
    m_taskbarValue = new QSpinBox;
    m_taskbarValue->setRange(0, 100);
    m_taskbarValue->setSuffix(QStringLiteral(" %"));
    m_taskbarValue->setValue(40);
    m_taskbarState = new QComboBox;
    // The state travels as the item's data, so showOnTaskbar() does not depend on the translated
    // names. The order matters to setCurrentIndex(2) below, which picks Paused.
    const std::pair<QString, State> states[] = {{tr("Normal"), State::Normal},
        {tr("Indeterminate"), State::Indeterminate}, {tr("Paused"), State::Paused}, {tr("Error"), State::Error},
        {tr("Hidden"), State::Hidden}};
    for (const auto& [name, state] : states)
        m_taskbarState->addItem(name, QVariant::fromValue(state));
    m_taskbarState->setCurrentIndex(2);
    m_taskbarCount = new QSpinBox;
    m_taskbarCount->setRange(0, 999);
    m_taskbarCount->setPrefix(tr("count "));
    m_taskbarCount->setValue(3);
    auto* show = new QPushButton(tr("Show"));
    auto* clear = new QPushButton(tr("Clear"));
    controls->addWidget(m_taskbarValue);
    controls->addWidget(m_taskbarState);
    controls->addWidget(m_taskbarCount);
    controls->addWidget(show);
    controls->addWidget(clear);
    m_taskbarShown = new QLabel(tr("The entry shows nothing yet."));
    rows->addLayout(controls);
    rows->addWidget(m_taskbarShown);
    connect(show, &QPushButton::clicked, this, &JobsPage::showOnTaskbar);
    connect(clear, &QPushButton::clicked, this, [this] {
        // Also fine before the first Show, when the pointer is null. It must be reset afterwards,
        // because showOnTaskbar() creates a new object only when it finds null.
        delete m_taskbar; // which clears the entry
        m_taskbar = nullptr;
        m_taskbarShown->setText(tr("The entry shows nothing."));
    });
    return box;
}

void JobsPage::showOnTaskbar()
{
    if (!m_taskbar)
        m_taskbar = new Zelvan::Util::TaskbarProgress(this);
    m_taskbar->setValue(m_taskbarValue->value());
    m_taskbar->setState(m_taskbarState->currentData().value<Zelvan::Util::TaskbarProgress::State>());
    m_taskbar->setCount(m_taskbarCount->value());
    // Value and count are read back from the taskbar object, not from the spin boxes. With the
    // initial settings the text is "The entry shows: Paused, 40 %, count 3", provided the object
    // keeps what it was given.
    m_taskbarShown->setText(tr("The entry shows: %1, %2 %, count %3")
                                .arg(m_taskbarState->currentText())
                                .arg(m_taskbar->value())
                                .arg(m_taskbar->count()));
}

QWidget* JobsPage::createInstanceDemo()
{
    auto* box = new QGroupBox(tr("One showcase per user"));
    auto* rows = new QVBoxLayout(box);
    auto* status = new QLabel;
    status->setWordWrap(true);
    m_starts = new QListWidget;
    m_starts->setMaximumHeight(60);
    auto* startAgain = new QPushButton(tr("Start the showcase again"));
    rows->addWidget(status);
    rows->addWidget(m_starts);
    rows->addWidget(startAgain);
    // Returns before the connections below, which need a real sender. The button is disabled, as
    // no instance would be there to receive a second start.
    if (!m_instance) {
        status->setText(tr("A picture run takes no part in the election."));
        startAgain->setEnabled(false);
        return box;
    }
    status->setText(m_instance->errorString().isEmpty()
            ? tr("This is the primary: a later start hands its arguments here and exits.")
            : tr("Working alone: %1").arg(m_instance->errorString()));
    // The sample arguments contain a space and non-ASCII letters, and the start is made from the
    // home folder. The list joins what arrives with " | ", so "second start | Größe.txt" shows two
    // arguments that came through whole.
    connect(startAgain, &QPushButton::clicked, this, [] {
        QProcess::startDetached(
            QCoreApplication::applicationFilePath(), {"second start", "Größe.txt"}, QDir::homePath());
    });
    connect(m_instance, &Zelvan::Util::SingleInstance::received, this,
        [this](const QStringList& arguments, const QString& workingFolder) {
            m_starts->addItem(tr("%1 (from %2)").arg(arguments.join(QStringLiteral(" | ")), workingFolder));
            m_starts->scrollToBottom();
            m_instance->raiseWindow(window());
        });
    return box;
}

QWidget* JobsPage::createTurnsDemo()
{
    auto* box = new QGroupBox(tr("Two parties take turns on one camera"));
    auto* layout = new QVBoxLayout(box);
    auto* buttons = new QHBoxLayout;
    m_cameraHolder = new QLabel;
    m_cameraLog = new QListWidget;
    // Connected before call->use() at the end, so the label follows that first change too. The
    // client is null when nobody holds the camera; otherwise its object name, set in
    // addCameraClient(), is shown.
    connect(&m_camera, &ExclusiveService::clientChanged, this, [this](QObject* client) {
        m_cameraHolder->setText(tr("The camera is used by: %1").arg(client ? client->objectName() : tr("nobody")));
    });

    ExclusiveClient* call = addCameraClient(tr("Video call"), buttons);
    addCameraClient(tr("Recorder"), buttons);
    auto* breakAll = new QPushButton(tr("Free the camera"));
    connect(breakAll, &QPushButton::clicked, call, &ExclusiveClient::breakAll);
    buttons->addWidget(breakAll);
    buttons->addStretch();

    layout->addLayout(buttons);
    layout->addWidget(m_cameraHolder);
    layout->addWidget(m_cameraLog, 1);

    m_cameraHolder->setText(tr("The camera is used by: %1").arg(tr("nobody")));
    call->use();
    return box;
}

// Creates a client of m_camera owned by the page, adds its two buttons to `buttons`, and logs its
// signals. The object name is needed by the label that tells who holds the camera.
ExclusiveClient* JobsPage::addCameraClient(const QString& name, QLayout* buttons)
{
    auto* client = new ExclusiveClient(&m_camera, this);
    client->setObjectName(name);
    auto* use = new QPushButton(tr("%1: use").arg(name));
    auto* giveBack = new QPushButton(tr("%1: give back").arg(name));
    connect(use, &QPushButton::clicked, client, &ExclusiveClient::use);
    connect(giveBack, &QPushButton::clicked, client, &ExclusiveClient::finalize);
    buttons->addWidget(use);
    buttons->addWidget(giveBack);

    // These signals take no arguments and so share one pointer-to-member type, which lets one loop
    // connect them. A signal with parameters would not fit this table.
    const std::pair<void (ExclusiveClient::*)(), QString> signalNames[] = {
        {&ExclusiveClient::acquired, "acquired"},
        {&ExclusiveClient::released, "released"},
        {&ExclusiveClient::intercepted, "intercepted"},
        {&ExclusiveClient::finished, "finished"},
        {&ExclusiveClient::otherClientAppeared, "otherClientAppeared"},
    };
    for (const auto& [signal, signalName] : signalNames) {
        // The name is captured through an initialiser because a structured binding cannot be
        // captured directly before C++20. Both texts are copied, as the table is gone when the
        // signals arrive.
        connect(client, signal, this,
            [this, name, signalName = signalName] { logCameraEvent(QStringLiteral("%1: %2").arg(name, signalName)); });
    }
    return client;
}

// Milliseconds are shown because one click can cause several signals within the same second.
void JobsPage::logCameraEvent(const QString& text)
{
    m_cameraLog->addItem(QStringLiteral("%1  %2").arg(QTime::currentTime().toString("hh:mm:ss.zzz"), text));
    m_cameraLog->scrollToBottom();
}
