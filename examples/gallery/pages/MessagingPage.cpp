/*
 * Shows three ways for objects to reach each other without a direct call. A slider drives two
 * displays through an identifier both sides register under, functors run once after a delay or on
 * a first click, and a prime count travels to a worker thread and back through two forwarders. The
 * page owns the worker thread and stops it before its members go.
 */
#include "pages/MessagingPage.h"

#include <Util/ObjectsConnector.h>
#include <Util/OneTimeExecutor.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLCDNumber>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTime>
#include <QVBoxLayout>

using Zelvan::Util::ObjectsConnector;
using Zelvan::Util::OneTimeExecutor;

namespace {

const QString s_levelId = QStringLiteral("gallery.level");

// A panel that knows nothing of the slider: it only listens under the identifier.
class LevelMeters : public QGroupBox
{
public:
    LevelMeters() : QGroupBox(QObject::tr("Receivers, registered under \"gallery.level\""))
    {
        auto* bar = new QProgressBar;
        auto* number = new QLCDNumber(3);
        number->setSegmentStyle(QLCDNumber::Flat);
        number->setMinimumHeight(48);
        auto* listen = new QCheckBox(QObject::tr("The number listens too"));
        listen->setChecked(true);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(bar);
        layout->addWidget(number);
        layout->addWidget(listen);

        ObjectsConnector::registerReceiver(s_levelId, bar, SLOT(setValue(int)));
        ObjectsConnector::registerReceiver(s_levelId, number, SLOT(display(int)));
        // Registering and unregistering name the same identifier, object and slot, so the box
        // takes out the number alone and leaves the bar connected.
        connect(listen, &QCheckBox::toggled, number, [number](bool on) {
            if (on)
                ObjectsConnector::registerReceiver(s_levelId, number, SLOT(display(int)));
            else
                ObjectsConnector::unregisterReceiver(s_levelId, number, SLOT(display(int)));
        });
    }
};

// The emitter: it never sees the meters either.
class LevelControl : public QGroupBox
{
public:
    LevelControl() : QGroupBox(QObject::tr("Emitter, registered under \"gallery.level\""))
    {
        auto* slider = new QSlider(Qt::Horizontal);
        // Matches the progress bar's default range of 0 to 100 and fits the three digits of the
        // number.
        slider->setRange(0, 100);
        (new QVBoxLayout(this))->addWidget(slider);
        ObjectsConnector::registerEmitter(s_levelId, slider, SIGNAL(valueChanged(int)));
        // Set after registering, so that the change from 0 to 40 is emitted to receivers already
        // registered.
        slider->setValue(40);
    }
};

// Trial division up to the square root, stopping at the first divisor: 9 leaves 1 by 2 and 0 by 3,
// so it is not prime. 2 and 3 skip the inner loop and count as prime. A limit of 10 gives 4; below
// 2 the result is 0.
int countPrimes(int limit)
{
    int count = 0;
    for (int n = 2; n <= limit; ++n) {
        bool prime = true;
        for (int d = 2; d * d <= n && prime; ++d)
            prime = n % d != 0;
        count += prime ? 1 : 0;
    }
    return count;
}

} // namespace

MessagingPage::MessagingPage(QWidget* parent) : QWidget(parent)
{
    m_worker.setObjectName("gallery worker");
    // Puts this forwarder on the worker while m_toPage stays on the page's thread; that difference
    // decides where each functor runs.
    m_toWorker.moveToThread(&m_worker);
    m_worker.start();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(createRegistryDemo());
    layout->addWidget(createOneShotDemo());
    layout->addWidget(createForwardingDemo());
    layout->addStretch();
}

MessagingPage::~MessagingPage()
{
    // quit() ends the event loop only once a running count has returned, and wait() blocks until
    // then. The count uses m_toPage and this, so both must outlive it; destroying a QThread that
    // still runs is fatal.
    m_worker.quit();
    m_worker.wait();
}

QWidget* MessagingPage::createRegistryDemo()
{
    auto* box = new QGroupBox(tr("Connected by identifier"));
    auto* layout = new QHBoxLayout(box);
    // Whichever registers first, the pair is connected; the meters go first here only so
    // that they see the slider's initial value.
    auto* meters = new LevelMeters;
    layout->addWidget(new LevelControl);
    layout->addWidget(meters);
    return box;
}

QWidget* MessagingPage::createOneShotDemo()
{
    auto* box = new QGroupBox(tr("Run once"));
    auto* layout = new QVBoxLayout(box);

    auto* remind = new QPushButton(tr("Remind me in two seconds"));
    auto* reminder = new QLabel(tr("No reminder yet."));
    connect(remind, &QPushButton::clicked, this, [this, reminder] {
        reminder->setText(tr("Waiting..."));
        OneTimeExecutor::shot(
            2000,
            [reminder](QObject*) { reminder->setText(tr("Reminder at %1").arg(QTime::currentTime().toString())); },
            this);
    });

    auto* first = new QPushButton(tr("Only my first click counts"));
    auto* firstResult = new QLabel(tr("Not clicked yet."));
    // The cast holds because the sender is the button given here as the first argument.
    new OneTimeExecutor(first, SIGNAL(clicked()), [firstResult](QObject* sender) {
        firstResult->setText(tr("First click seen from \"%1\"; later clicks reach nobody.")
                                 .arg(static_cast<QPushButton*>(sender)->text()));
    });

    layout->addWidget(remind);
    layout->addWidget(reminder);
    layout->addWidget(first);
    layout->addWidget(firstResult);
    return box;
}

QWidget* MessagingPage::createForwardingDemo()
{
    auto* box = new QGroupBox(tr("Work on another thread"));
    auto* layout = new QHBoxLayout(box);
    auto* limit = new QSpinBox;
    // The upper limit also keeps d * d in countPrimes well within an int.
    limit->setRange(1000, 5000000);
    limit->setValue(200000);
    auto* start = new QPushButton(tr("Count primes on the worker"));
    m_primesResult = new QLabel;
    connect(start, &QPushButton::clicked, this, [this, limit] { countPrimesOnWorker(limit->value()); });
    layout->addWidget(new QLabel(tr("Up to")));
    layout->addWidget(limit);
    layout->addWidget(start);
    layout->addWidget(m_primesResult, 1);
    return box;
}

void MessagingPage::countPrimesOnWorker(int limit)
{
    m_primesResult->setText(tr("Counting on \"%1\"...").arg(m_worker.objectName()));
    // On the worker only the copied limit and m_toPage are used; the label is written in the inner
    // functor, back on the page's thread. The thread's name is read out here, since inside the
    // inner functor it would be the page's own.
    m_toWorker.Forward([this, limit] {
        const int count = countPrimes(limit);
        const QString thread = QThread::currentThread()->objectName();
        m_toPage.Forward([this, limit, count, thread] {
            m_primesResult->setText(tr("%1 primes up to %2, counted on \"%3\".").arg(count).arg(limit).arg(thread));
        });
    });
}
