#include "pages/SystemPage.h"

#include <Util/RegistryHelper.h>
#include <Util/SystemInfo.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include <utility>
#include <vector>

using namespace Zelvan::Util;

namespace {

const QString s_entryName = QStringLiteral("ZQtUtil Gallery");
const QString s_greetingKey = QStringLiteral("greeting");

QString text(const std::string& value)
{
    return QString::fromStdString(value);
}

// The key QSettings writes the gallery's own settings under, as a registry path.
QString settingsKeyPath()
{
    return QStringLiteral("SOFTWARE\\%1\\%2")
        .arg(QCoreApplication::organizationName(), QCoreApplication::applicationName());
}

} // namespace

SystemPage::SystemPage(QWidget* parent)
    : QWidget(parent), m_launcher(GetAutoLauncherImpl(AutoLauncherImplType::Registry))
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(createInformationTable(), 1);
    auto* lower = new QHBoxLayout;
    lower->addWidget(createAutostartSwitch(), 1);
    lower->addWidget(createRegistryReader(), 1);
    layout->addLayout(lower);
}

QWidget* SystemPage::createInformationTable()
{
    const std::vector<std::pair<QString, QString>> facts = {
        {"GetGPUModel()", GetGPUModel()},
        {"MainMonitorWidth() x MainMonitorHeight()",
            QStringLiteral("%1 x %2").arg(MainMonitorWidth()).arg(MainMonitorHeight())},
        {"MonitorsCount()", QString::number(MonitorsCount())},
        {"MemoryPhysicalMb() (bytes)", QString::number(MemoryPhysicalMb())},
        {"MemoryVirtualMb() (bytes)", QString::number(MemoryVirtualMb())},
        {"PagefileMb() / TotalPagefileMb()", text(PagefileMb()) + " / " + text(TotalPagefileMb()) + " MiB"},
        {"OSName() OSVersion()", text(OSName()) + ' ' + OSVersion()},
        {"OSEdition()", text(OSEdition())},
        {"OSBits() / AppBits()", text(OSBits()) + " / " + text(AppBits())},
        {"SPName() / SPVersion()", (SPName().isEmpty() ? tr("(none)") : SPName()) + " / " + SPVersion()},
        {"ProcessorArchitect()", text(ProcessorArchitect())},
        {"ProcessorCount()", QString::number(ProcessorCount())},
        {"ProcessorName()", ProcessorName()},
        {"ProcessorMHz()", text(ProcessorMHz())},
    };

    auto* table = new QTableWidget(int(facts.size()), 2);
    table->setHorizontalHeaderLabels({tr("Call"), tr("Result")});
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    table->horizontalHeader()->setStretchLastSection(true);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int row = 0; row < int(facts.size()); ++row) {
        table->setItem(row, 0, new QTableWidgetItem(facts[row].first));
        // An empty result is an answer too: the library found nothing.
        table->setItem(
            row, 1, new QTableWidgetItem(facts[row].second.trimmed().isEmpty() ? tr("(empty)") : facts[row].second));
    }

    auto* box = new QGroupBox(tr("This machine"));
    (new QVBoxLayout(box))->addWidget(table);
    return box;
}

QWidget* SystemPage::createAutostartSwitch()
{
    auto* box = new QGroupBox(tr("Start at logon"));
    auto* layout = new QVBoxLayout(box);
    m_autostart = new QCheckBox(tr("Start the gallery when I log on"));
    m_autostart->setChecked(m_launcher->IsInAutorun(s_entryName));
    m_autostartState = new QLabel;
    m_autostartState->setWordWrap(true);
    connect(m_autostart, &QCheckBox::toggled, this, &SystemPage::setAutostart);
    layout->addWidget(m_autostart);
    layout->addWidget(m_autostartState);
    layout->addStretch();
    showAutostartState(QString());
    return box;
}

void SystemPage::setAutostart(bool on)
{
    const bool done = on ? m_launcher->AddToAutorun(s_entryName, QCoreApplication::applicationFilePath(), {})
                         : m_launcher->RemoveFromAutorun(s_entryName);
    showAutostartState(done ? QString() : tr("That did not work; the log says why."));
    const QSignalBlocker blocker(m_autostart);
    m_autostart->setChecked(m_launcher->IsInAutorun(s_entryName));
}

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
        settings.sync();
        showStoredGreeting();
    });
    auto* row = new QHBoxLayout;
    row->addWidget(m_greeting, 1);
    row->addWidget(store);
    layout->addLayout(row);
    layout->addWidget(m_greetingRead);
    layout->addStretch();
    showStoredGreeting();
    return box;
}

void SystemPage::showStoredGreeting()
{
    const RegistryHelper reader({settingsKeyPath()}, RegistryHelper::CurrentUser | RegistryHelper::LocalMachine);
    const QString value = reader.GetValue(s_greetingKey);
    m_greetingRead->setText(tr("Read back from \"%1\": %2")
                                .arg(settingsKeyPath(), value.isEmpty() ? tr("nothing stored") : '"' + value + '"'));
}
