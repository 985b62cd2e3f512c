#include "pages/JobsPage.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTime>
#include <QVBoxLayout>

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>

using Zelvan::Util::AsyncService;

namespace {

constexpr int s_scanSteps = 100;

// What the failing job stumbles over.
const char* const s_settingsPath = "/nonexistent/gallery/settings.ini";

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

} // namespace

JobsPage::JobsPage(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(createProgressDemo());
    layout->addWidget(createFailureDemo());
    layout->addWidget(createTurnsDemo(), 1);
}

JobsPage::~JobsPage()
{
    // The service waits for a running job when it goes; ask the scan to stop first.
    if (m_jobs.contains(m_scan))
        m_jobs.cancel(m_scan);
}

QWidget* JobsPage::createProgressDemo()
{
    auto* box = new QGroupBox(tr("A job with progress"));
    auto* layout = new QHBoxLayout(box);
    m_startScan = new QPushButton(tr("Scan the library"));
    m_cancelScan = new QPushButton(tr("Cancel"));
    m_cancelScan->setEnabled(false);
    m_scanProgress = new QProgressBar;
    m_scanProgress->setRange(0, s_scanSteps);
    m_scanProgress->setValue(0);
    m_scanStatus = new QLabel(tr("Not started."));
    m_scanStatus->setMinimumWidth(220);
    connect(m_startScan, &QPushButton::clicked, this, &JobsPage::startScan);
    connect(m_cancelScan, &QPushButton::clicked, this, [this] { m_jobs.cancel(m_scan); });
    layout->addWidget(m_startScan);
    layout->addWidget(m_cancelScan);
    layout->addWidget(m_scanProgress, 1);
    layout->addWidget(m_scanStatus);
    return box;
}

void JobsPage::startScan()
{
    m_startScan->setEnabled(false);
    m_cancelScan->setEnabled(true);
    m_scanProgress->setValue(0);
    m_scanStatus->setText(tr("Scanning on the worker thread..."));
    auto done = [this](const QString& status) {
        m_scan = nullptr;
        m_scanStatus->setText(status);
        m_startScan->setEnabled(true);
        m_cancelScan->setEnabled(false);
    };
    AsyncService::TaskRunner runner = m_jobs.post([](AsyncService::Reporter* reporter) {
        for (int step = 1; step <= s_scanSteps; ++step) {
            reporter->throwIfCancelled();
            std::this_thread::sleep_for(std::chrono::milliseconds(30)); // a slice of real work
            reporter->reportProgress(step);
        }
    });
    m_scan = runner.task;
    runner.onProgress([this](int step) { m_scanProgress->setValue(step); })
        .onCancelled([this, done] { done(tr("Cancelled at %1%.").arg(m_scanProgress->value())); })
        .onFinished([done] { done(tr("Scanned, finished at %1.").arg(QTime::currentTime().toString())); });
}

QWidget* JobsPage::createFailureDemo()
{
    auto* box = new QGroupBox(tr("A job that fails"));
    auto* layout = new QHBoxLayout(box);
    auto* start = new QPushButton(tr("Load the settings"));
    auto* result = new QLabel(tr("Not started."));
    result->setWordWrap(true);
    connect(start, &QPushButton::clicked, this, [this, start, result] {
        start->setEnabled(false);
        result->setText(tr("Loading..."));
        m_jobs
            .post([](AsyncService::Reporter*) {
                std::ifstream settings(s_settingsPath);
                if (!settings)
                    throw std::runtime_error(std::string("Cannot open ") + s_settingsPath);
            })
            .onError([start, result](std::exception_ptr error) {
                result->setText(tr("The job failed: %1").arg(errorText(error)));
                start->setEnabled(true);
            })
            .onFinished([start, result] {
                result->setText(tr("Loaded."));
                start->setEnabled(true);
            });
    });
    layout->addWidget(start);
    layout->addWidget(result, 1);
    return box;
}

QWidget* JobsPage::createTurnsDemo()
{
    auto* box = new QGroupBox(tr("Two parties take turns on one camera"));
    auto* layout = new QVBoxLayout(box);
    auto* buttons = new QHBoxLayout;
    m_cameraHolder = new QLabel;
    m_cameraLog = new QListWidget;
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

    const std::pair<void (ExclusiveClient::*)(), QString> signalNames[] = {
        {&ExclusiveClient::acquired, "acquired"},
        {&ExclusiveClient::released, "released"},
        {&ExclusiveClient::intercepted, "intercepted"},
        {&ExclusiveClient::finished, "finished"},
        {&ExclusiveClient::otherClientAppeared, "otherClientAppeared"},
    };
    for (const auto& [signal, signalName] : signalNames) {
        connect(client, signal, this,
            [this, name, signalName = signalName] { logCameraEvent(QStringLiteral("%1: %2").arg(name, signalName)); });
    }
    return client;
}

void JobsPage::logCameraEvent(const QString& text)
{
    m_cameraLog->addItem(QStringLiteral("%1  %2").arg(QTime::currentTime().toString("hh:mm:ss.zzz"), text));
    m_cameraLog->scrollToBottom();
}
