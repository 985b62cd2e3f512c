/*
 * Shows what the library reports about the machine and the process, and lets the user try its
 * calls for sleep, autostart, the registry and native windows. The constructor builds three tabs,
 * and the create methods fill them and connect the controls. After a change the page asks the
 * system again instead of trusting the request: the autostart box, the overlay's label and the
 * greeting all show what was read back. The autostart launcher has to exist before the tabs are
 * built, since the first one queries it.
 */
#include "pages/SystemPage.h"

#include "ConsoleInfo.h"

#include <Util/RegistryHelper.h>
#include <Util/SystemUtils.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Zelvan::Util;

namespace {

// Identifies the autostart entry when it is added, looked up and removed. If it changes, entries
// stored under the former name are no longer found or removed by this page.
const QString s_entryName = QStringLiteral("ZQtUtil Gallery");
// Used both for writing through QSettings and for reading through RegistryHelper, so the two must
// share it.
const QString s_greetingKey = QStringLiteral("greeting");

// The key QSettings writes the gallery's own settings under, as a registry path.
QString settingsKeyPath()
{
    // With organisation "A" and application "B" this gives SOFTWARE\A\B. Both names must be set on
    // the application beforehand, as a default-constructed QSettings relies on the same two.
    return QStringLiteral("SOFTWARE\\%1\\%2")
        .arg(QCoreApplication::organizationName(), QCoreApplication::applicationName());
}

// A tab's content at the top, the rest of the tab empty.
QWidget* tab(std::initializer_list<QWidget*> parts)
{
    // Has no parent yet; the tab widget takes ownership when the page is added to it.
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    for (QWidget* part : parts)
        layout->addWidget(part);
    layout->addStretch();
    return page;
}

// Which of Qt's platforms shows the gallery's windows, and what that means for the
// window helpers.
QString platformNote()
{
    // The platform is what Qt uses at run time, not the operating system: an X11 connection inside
    // a Wayland session still reports "xcb". The Wayland test compares the beginning only, so that
    // variants such as "wayland-egl" match too.
    const QString platform = QGuiApplication::platformName();
    QString note = SystemPage::tr("Qt shows these windows through its \"%1\" platform.").arg(platform);
    if (platform == QLatin1String("xcb"))
        note += ' ' + SystemPage::tr("On X11 a window lets clicks through with an empty input shape.");
    else if (platform.startsWith(QLatin1String("wayland")))
        note += ' '
            + SystemPage::tr("On Wayland a window lets clicks through with an empty input region on its surface; "
                             "only the compositor places windows and moves the pointer.");
    else if (platform == QLatin1String("windows"))
        note += ' '
            + SystemPage::tr("On Windows a window lets clicks through with the transparent extended style, made "
                             "layered and kept opaque.");
    else
        note += ' ' + SystemPage::tr("Native windows cannot let clicks through here.");
    return note;
}

} // namespace

SystemPage::SystemPage(QWidget* parent)
    : QWidget(parent), m_launcher(GetAutoLauncherImpl(AutoLauncherImplType::Registry))
{
    // The order of the tabs matters to takeExtraScreenshots(), which skips index 0.
    m_tabs = new QTabWidget;
    m_tabs->addTab(createMachineTab(), tr("This machine"));
    m_tabs->addTab(tab({createFactsDemo(), createSleepDemo()}), tr("Process, power and privacy"));
    m_tabs->addTab(tab({createWindowDemo()}), tr("Native windows"));
    (new QVBoxLayout(this))->addWidget(m_tabs);
}

void SystemPage::takeExtraScreenshots(const Take& take)
{
    // The first tab is the page's own picture; the others are named by their titles.
    for (int index = 1; index < m_tabs->count(); ++index) {
        m_tabs->setCurrentIndex(index);
        // Turns the title into a name fit for a file: lower case, with each run of other
        // characters replaced by one hyphen. "Process, power and privacy" becomes
        // "process-power-and-privacy", the comma and space together giving a single hyphen.
        const QString name = m_tabs->tabText(index).toLower().replace(QRegularExpression("[^a-z0-9]+"), "-");
        take(name, window());
    }
    // Leaves the page on the tab it opens with.
    m_tabs->setCurrentIndex(0);
}

QWidget* SystemPage::createFactsDemo()
{
    auto* box = new QGroupBox(tr("What the library finds (also: zqtutil-gallery --info)"));
    // Kept in a member because showFacts() puts the facts into it, so it must be set before that
    // call below.
    m_factsLayout = new QVBoxLayout(box);
    auto* refresh = new QPushButton(tr("Look again"));
    connect(refresh, &QPushButton::clicked, this, &SystemPage::showFacts);
    m_factsLayout->addWidget(refresh, 0, Qt::AlignLeft);
    showFacts();
    return box;
}

QWidget* SystemPage::createSleepDemo()
{
    auto* box = new QGroupBox(tr("No sleep on idle while the machine works"));
    auto* layout = new QHBoxLayout(box);
    auto* keepAwake = new QPushButton(tr("Keep the machine awake"));
    keepAwake->setCheckable(true);
    auto* state = new QLabel(tr("The machine may sleep when the user is idle."));
    state->setWordWrap(true);
    // The blocker object stands for the request: it exists while the button is down and is dropped
    // when the button comes up.
    connect(keepAwake, &QPushButton::toggled, this, [this, state](bool on) {
        if (!on) {
            m_awake.reset();
            state->setText(tr("Given back: the machine may sleep when the user is idle."));
            return;
        }
        // The request can be refused without an exception, so the object is kept either way and
        // IsGranted() decides the text. The button stays down after a refusal.
        m_awake = std::make_unique<SleepBlocker>(tr("The gallery was asked to keep the machine awake"));
        state->setText(m_awake->IsGranted()
                ? tr("Granted: no sleep on idle until the button is released.")
                : tr("Not granted: nothing here holds sleep off (no login manager or portal answered)."));
    });
    layout->addWidget(keepAwake);
    layout->addWidget(state, 1);
    return box;
}

// Rebuilds the whole block on each call, so sections and rows may differ in number from the last
// time.
void SystemPage::showFacts()
{
    // Deleting the widget also takes it out of m_factsLayout and deletes the labels inside it, so
    // nothing of the old block remains.
    delete m_facts;
    m_facts = new QWidget;
    // The first section (the process, with its long path) on a row of its own, the
    // others side by side below it.
    auto* grid = new QGridLayout(m_facts);
    grid->setContentsMargins(0, 0, 0, 0);
    const QList<SystemFactSection> sections = collectSystemFacts();
    for (int index = 0; index < sections.size(); ++index) {
        auto* group = new QGroupBox(sections[index].title);
        auto* form = new QFormLayout(group);
        for (const SystemFact& fact : sections[index].facts) {
            auto* value = new QLabel(fact.value);
            // Lets the user select and copy a value, such as a long path, which a plain label does
            // not allow.
            value->setTextInteractionFlags(Qt::TextSelectableByMouse);
            form->addRow(fact.name, value);
        }
        // With four sections the first spans columns 0 to 2 of row 0, and sections 1, 2 and 3 go
        // to columns 0, 1 and 2 of row 1. qMax keeps the span at 1 when there is a single section,
        // where size - 1 would be 0.
        if (index == 0)
            grid->addWidget(group, 0, 0, 1, qMax(1, sections.size() - 1));
        else
            grid->addWidget(group, 1, index - 1);
    }
    // Position 0 puts the new block above the "Look again" button, which was added to the layout
    // first.
    m_factsLayout->insertWidget(0, m_facts);
}

QWidget* SystemPage::createWindowDemo()
{
    auto* box = new QGroupBox(tr("Native windows"));
    auto* layout = new QVBoxLayout(box);
    auto* platform = new QLabel(platformNote());
    platform->setObjectName("platformNote");
    platform->setWordWrap(true);

    auto* clicks = new QLabel(tr("No clicks yet."));
    m_target = new QPushButton(tr("Click me, through the overlay too"));
    m_target->setMinimumHeight(56);
    // The lambda carries the counter itself, hence `mutable`. The label is the context object, so
    // the connection ends with it. %n lets a translation choose the plural form.
    connect(m_target, &QPushButton::clicked, clicks,
        [clicks, count = 0]() mutable { clicks->setText(tr("%n click(s) arrived.", nullptr, ++count)); });

    m_overlayButton = new QPushButton(tr("Lay a click-through window over the button"));
    m_overlayState = new QLabel;
    connect(m_overlayButton, &QPushButton::clicked, this, &SystemPage::toggleOverlay);

    auto* cursor = new QPushButton(tr("Put the mouse cursor on the button"));
    // Disabled where the platform does not let a program move the pointer.
    cursor->setEnabled(canSetCursorPosition());
    connect(cursor, &QPushButton::clicked, this, [this] {
        // Worked out at the click, since the window may have moved since the page was built. The
        // button's centre is in its own coordinates and has to be turned into screen coordinates.
        const QPoint centre = m_target->mapToGlobal(m_target->rect().center());
        setCursorPosition(centre.x(), centre.y());
    });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_overlayButton);
    buttons->addWidget(cursor);
    buttons->addStretch();
    layout->addWidget(platform);
    layout->addWidget(m_target);
    layout->addWidget(clicks);
    layout->addLayout(buttons);
    layout->addWidget(m_overlayState);
    return box;
}

// One button lays the overlay and takes it away. Which of the two is due is read from the window's
// visibility, and the hidden window is kept for the next time.
void SystemPage::toggleOverlay()
{
    if (m_overlay && m_overlay->isVisible()) {
        m_overlay->hide();
        m_overlayButton->setText(tr("Lay a click-through window over the button"));
        m_overlayState->clear();
        return;
    }
    // Made at the first use, when the page sits in its final window: window() is then the
    // top-level widget that becomes the overlay's parent and owner.
    if (!m_overlay) {
        // A tool tip's window goes where it is put, over its parent, on Wayland too.
        m_overlay = new QLabel(tr("A window on top that lets every click through"), window(), Qt::ToolTip);
        m_overlay->setObjectName("clickThroughOverlay");
        m_overlay->setAlignment(Qt::AlignCenter);
    }
    // Set at each showing, because the button may have moved or changed size. The overlay is a
    // window of its own and takes screen coordinates; it does not follow the button afterwards.
    m_overlay->setGeometry(QRect(m_target->mapToGlobal(QPoint(0, 0)), m_target->size()));
    m_overlay->show();
    // Comes after show(), by which time the native window exists for the setting to act on.
    setIgnoresMouseEvents(m_overlay, true);
    m_overlayButton->setText(tr("Take the window away"));
    // Asks whether the setting took hold, as a platform may not support it; the text then says so
    // instead of promising clicks that never arrive.
    m_overlayState->setText(getIgnoresMouseEvents(m_overlay)
            ? tr("The window lets mouse input through to the button below.")
            : tr("Mouse input cannot pass through windows on this platform."));
}

QWidget* SystemPage::createMachineTab()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(createMachineTable(), 1);
    auto* lower = new QHBoxLayout;
    lower->addWidget(createAutostartSwitch(), 1);
    lower->addWidget(createRegistryReader(), 1);
    layout->addLayout(lower);
    return page;
}

QWidget* SystemPage::createMachineTable()
{
    // Collected once, when the tab is built; "Look again" on the second tab does not refresh this
    // table.
    const SystemFactSection machine = collectMachineFacts();
    auto* table = new QTableWidget(machine.facts.size(), 2);
    table->setHorizontalHeaderLabels({tr("Call"), tr("Result")});
    table->verticalHeader()->hide();
    // Row height follows the font, with 4 pixels to spare, so larger text is not cut off.
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 4);
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    table->horizontalHeader()->setStretchLastSection(true);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int row = 0; row < machine.facts.size(); ++row) {
        table->setItem(row, 0, new QTableWidgetItem(machine.facts[row].name));
        table->setItem(row, 1, new QTableWidgetItem(machine.facts[row].value));
    }
    auto* box = new QGroupBox(tr("What SystemInfo reports (also: zqtutil-gallery --info)"));
    (new QVBoxLayout(box))->addWidget(table);
    return box;
}

QWidget* SystemPage::createAutostartSwitch()
{
    auto* box = new QGroupBox(tr("Start at logon"));
    auto* layout = new QVBoxLayout(box);
    m_autostart = new QCheckBox(tr("Start the gallery when I log on"));
    // Set before the signal is connected. The other way round, opening the page with an existing
    // entry would call setAutostart() and write it anew.
    m_autostart->setChecked(m_launcher->IsInAutorun(s_entryName));
    m_autostartState = new QLabel;
    m_autostartState->setWordWrap(true);
    connect(m_autostart, &QCheckBox::toggled, this, &SystemPage::setAutostart);
    layout->addWidget(m_autostart);
    layout->addWidget(m_autostartState);
    showAutostartState(QString());
    return box;
}

// Adds or removes the entry, reports a failure, then sets the box to what is really registered. If
// adding fails, the tick disappears again and the message stays.
void SystemPage::setAutostart(bool on)
{
    const bool done = on ? m_launcher->AddToAutorun(s_entryName, QCoreApplication::applicationFilePath(), {})
                         : m_launcher->RemoveFromAutorun(s_entryName);
    showAutostartState(done ? QString() : tr("That did not work; the log says why."));
    // Without the blocker, a corrected tick would emit toggled and call this method again with the
    // opposite request, replacing the failure message.
    const QSignalBlocker blocker(m_autostart);
    m_autostart->setChecked(m_launcher->IsInAutorun(s_entryName));
}

// `outcome` goes on a line of its own above the list; an empty one adds no line. The names come
// straight from the launcher and are not narrowed to the gallery's entry.
void SystemPage::showAutostartState(const QString& outcome)
{
    const QStringList names = m_launcher->GetAutorunNames();
    const QString entries = names.isEmpty() ? tr("none") : names.join(QStringLiteral(", "));
    m_autostartState->setText((outcome.isEmpty() ? QString() : outcome + '\n')
        + tr("Entries started at logon for this user: %1").arg(entries));
}

QWidget* SystemPage::createRegistryReader()
{
    auto* box = new QGroupBox(tr("Registry reader"));
    auto* layout = new QVBoxLayout(box);
    m_greeting = new QLineEdit(QSettings().value(s_greetingKey).toString());
    m_greeting->setPlaceholderText(tr("A greeting to store"));
    auto* store = new QPushButton(tr("Store with QSettings"));
    m_greetingRead = new QLabel;
    m_greetingRead->setWordWrap(true);
    connect(store, &QPushButton::clicked, this, [this] {
        QSettings settings;
        settings.setValue(s_greetingKey, m_greeting->text());
        // Writes the value out now. QSettings may otherwise hold it back for a while, and the read
        // below, which does not go through QSettings, could still find the old greeting.
        settings.sync();
        showStoredGreeting();
    });
    auto* row = new QHBoxLayout;
    row->addWidget(m_greeting, 1);
    row->addWidget(store);
    layout->addLayout(row);
    layout->addWidget(m_greetingRead);
    showStoredGreeting();
    return box;
}

void SystemPage::showStoredGreeting()
{
    const RegistryHelper reader({settingsKeyPath()}, RegistryHelper::CurrentUser | RegistryHelper::LocalMachine);
    // A missing value and a stored empty text look alike here; both are shown as "nothing stored".
    const QString value = reader.GetValue(s_greetingKey);
    // Both texts are passed in a single arg() call, so a greeting that itself contains "%1" is
    // shown as typed and not taken for a placeholder.
    m_greetingRead->setText(tr("Read back from \"%1\": %2")
                                .arg(settingsKeyPath(), value.isEmpty() ? tr("nothing stored") : '"' + value + '"'));
}
