/*
 * Sends Qt messages through the process-wide QtLogHandler and shows the glog records that come
 * out. A message passes two filters, glog hands the record to a sink on the thread that wrote it,
 * and the sink forwards it to the page, which appends it to the text view. The widgets and the
 * filter functors share one filter state, which lives as long as either holds it.
 */
#include "pages/LoggingPage.h"

#include <Util/QtLogHandler.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMutex>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <glog/logging.h>

#include <atomic>
#include <thread>
#include <vector>

using Zelvan::Util::QtLogHandler;

namespace {

Q_LOGGING_CATEGORY(galleryCategory, "gallery.logging")

} // namespace

// The filters are added once and live as long as the handler; they read the switches
// through this state, from whichever thread emits.
struct LoggingPage::FilterState
{
    std::atomic<bool> dropDebug{false};
    // Guards dropContaining, which the page's thread assigns while an emitting thread may be
    // reading it. The bool above is atomic and needs no lock.
    QMutex mutex;
    QString dropContaining;
};

// Receives every glog record on the thread that wrote it and hands it to the page.
class LoggingPage::RecordSink : public google::LogSink
{
public:
    explicit RecordSink(LoggingPage* page) : m_page(page) { google::AddLogSink(this); }
    ~RecordSink() override { google::RemoveLogSink(this); }

    void send(google::LogSeverity severity, const char*, const char* baseFilename, int line,
        const google::LogMessageTime&, const char* message, size_t messageLength) override
    {
        // Gives a line such as "W Player.cpp:42] text", the severity cut to its first letter. The
        // message goes in last, so a "%1" inside it stays as typed; its length is passed because
        // the text need not end in a null character.
        const QString record = QStringLiteral("%1 %2:%3] %4")
                                   .arg(QLatin1Char(google::GetLogSeverityName(severity)[0]))
                                   .arg(QString::fromUtf8(baseFilename))
                                   .arg(line)
                                   .arg(QString::fromUtf8(message, int(messageLength)));
        // The functor captures the page and not the sink, so running it does not depend on the
        // sink. No widget is touched here, as this may be a worker's thread.
        LoggingPage* page = m_page;
        page->m_toPage.Forward([page, record] { page->showRecord(record); });
    }

private:
    LoggingPage* m_page;
};

LoggingPage::LoggingPage(QWidget* parent) : QWidget(parent), m_filters(std::make_shared<FilterState>())
{
    QtLogHandler& handler = QtLogHandler::GetInstance();
    // A filter returns false to drop a message. The functors hold the shared state and not the
    // page, because the handler is a singleton that can keep them after the page is gone.
    handler.AddFilter(
        QtLogHandler::ContextFilter([filters = m_filters](QtMsgType type, const QMessageLogContext&, const QString&) {
            return !(type == QtDebugMsg && filters->dropDebug);
        }));
    handler.AddFilter(QtLogHandler::TextFilter([filters = m_filters](const QString& text) {
        const QMutexLocker lock(&filters->mutex);
        // Every string contains the empty one, so without the first test a blank box would drop
        // all messages.
        return filters->dropContaining.isEmpty() || !text.contains(filters->dropContaining, Qt::CaseInsensitive);
    }));

    m_records = new QPlainTextEdit;
    m_records->setReadOnly(true);
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setStyleHint(QFont::TypeWriter);
    m_records->setFont(fixed);
    // The oldest lines go once there are 1000; a record with line breaks takes several.
    m_records->setMaximumBlockCount(1000);
    m_records->setPlaceholderText(tr("Records that glog writes appear here."));

    auto* controls = new QHBoxLayout;
    controls->addWidget(createSendDemo(), 1);
    controls->addWidget(createSwitches(), 1);

    auto* recordsBox = new QGroupBox(tr("glog records, as a log sink receives them"));
    auto* clear = new QPushButton(tr("Clear"));
    connect(clear, &QPushButton::clicked, m_records, &QPlainTextEdit::clear);
    auto* recordsLayout = new QVBoxLayout(recordsBox);
    recordsLayout->addWidget(m_records);
    recordsLayout->addWidget(clear, 0, Qt::AlignRight);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(controls);
    layout->addWidget(recordsBox, 1);

    // The text view must exist before the sink, as records may arrive at once, and the sink before
    // the three messages below, or they would not be shown.
    m_sink = std::make_unique<RecordSink>(this);
    qInfo("Logging page ready: Qt messages now show here as glog records");
    qCDebug(galleryCategory) << "a debug message in the category" << galleryCategory().categoryName();
    qWarning("a warning: the text starts with the file and line it was sent from");
}

// Defined here because destroying m_sink needs the complete RecordSink. Members go before the base
// class deletes the child widgets, so the text view is still there while the sink leaves glog.
LoggingPage::~LoggingPage() = default;

QWidget* LoggingPage::createSendDemo()
{
    auto* box = new QGroupBox(tr("Send a Qt message"));
    auto* form = new QFormLayout(box);
    m_text = new QLineEdit(tr("Buffer underrun in the audio stream"));
    form->addRow(tr("Text"), m_text);
    m_type = new QComboBox;
    // Each item carries its type as data because the enum does not follow this order: qInfo stands
    // at index 1, but QtInfoMsg is 4.
    m_type->addItem(QStringLiteral("qDebug"), QtDebugMsg);
    m_type->addItem(QStringLiteral("qInfo"), QtInfoMsg);
    m_type->addItem(QStringLiteral("qWarning"), QtWarningMsg);
    m_type->addItem(QStringLiteral("qCritical"), QtCriticalMsg);
    m_type->setCurrentIndex(2);
    form->addRow(tr("As"), m_type);

    auto* sendOne = new QPushButton(tr("Send"));
    auto* sendMany = new QPushButton(tr("Send from four threads at once"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(sendOne);
    buttons->addWidget(sendMany);
    buttons->addStretch();
    form->addRow(buttons);
    connect(sendOne, &QPushButton::clicked, this, &LoggingPage::send);
    connect(sendMany, &QPushButton::clicked, this, &LoggingPage::sendFromWorkers);
    return box;
}

QWidget* LoggingPage::createSwitches()
{
    auto* box = new QGroupBox(tr("Handler switches and filters"));
    auto* layout = new QVBoxLayout(box);

    // The handler has no getters: the page sets each switch to what its box shows.
    auto* prefix = new QCheckBox(tr("Prefix the text with the message's file and line"));
    prefix->setChecked(true);
    auto* forward = new QCheckBox(tr("Also hand messages to Qt's own output (standard error)"));
    auto* dropDebug = new QCheckBox(tr("Context filter: drop debug messages"));
    auto* dropContaining = new QLineEdit;
    dropContaining->setPlaceholderText(tr("Text filter: drop messages containing..."));
    layout->addWidget(prefix);
    layout->addWidget(forward);
    layout->addWidget(dropDebug);
    layout->addWidget(dropContaining);
    layout->addStretch();

    QtLogHandler& handler = QtLogHandler::GetInstance();
    handler.SetEnabledLogFileNameAndLineNumber(prefix->isChecked());
    handler.SetEnabledForwardIntoPreviousHandler(forward->isChecked());
    connect(prefix, &QCheckBox::toggled, this,
        [](bool on) { QtLogHandler::GetInstance().SetEnabledLogFileNameAndLineNumber(on); });
    connect(forward, &QCheckBox::toggled, this,
        [](bool on) { QtLogHandler::GetInstance().SetEnabledForwardIntoPreviousHandler(on); });
    connect(dropDebug, &QCheckBox::toggled, this, [filters = m_filters](bool on) { filters->dropDebug = on; });
    connect(dropContaining, &QLineEdit::textChanged, this, [filters = m_filters](const QString& text) {
        const QMutexLocker lock(&filters->mutex);
        filters->dropContaining = text;
    });
    return box;
}

void LoggingPage::send()
{
    const QString text = m_text->text();
    switch (QtMsgType(m_type->currentData().toInt())) {
    case QtDebugMsg:
        qCDebug(galleryCategory).noquote() << text;
        break;
    case QtInfoMsg:
        qInfo().noquote() << text;
        break;
    case QtWarningMsg:
        qWarning().noquote() << text;
        break;
    default:
        qCritical().noquote() << text;
        break;
    }
}

void LoggingPage::sendFromWorkers()
{
    // Read on the page's thread, as workers must not touch widgets. Four workers with three
    // messages each send 12, in no fixed order between workers.
    const QString text = m_text->text();
    std::vector<std::thread> workers;
    for (int worker = 1; worker <= 4; ++worker) {
        workers.emplace_back([text, worker] {
            for (int i = 0; i < 3; ++i)
                qInfo().noquote() << QStringLiteral("worker %1, message %2:").arg(worker).arg(i + 1) << text;
        });
    }
    // Destroying a std::thread that is still joinable ends the program, so each one is joined
    // before the vector goes.
    for (std::thread& worker : workers)
        worker.join();
}

void LoggingPage::showRecord(const QString& record)
{
    m_records->appendPlainText(record);
}
