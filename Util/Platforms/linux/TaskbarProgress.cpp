// The launcher entry signal on the session bus, which docks and task managers read for the
// application's desktop file.
#include "Util/Platforms/TaskbarProgressBackend_p.h"

#include "Util/Platforms/linux/Portal_p.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>
#include <QGuiApplication>
#include <QVariantMap>

namespace Zelvan::Util::Backend {

namespace {

// Docks listen to the interface's signal from any object; this one names the library.
const char* const s_objectPath = "/org/zqtutil/LauncherEntry";
const char* const s_interface = "com.canonical.Unity.LauncherEntry";

QString desktopFileId()
{
    QString id = QGuiApplication::desktopFileName();
    if (id.endsWith(QLatin1String(".desktop")))
        id.chop(8);
    if (id.isEmpty() && InFlatpakSandbox())
        id = qEnvironmentVariable("FLATPAK_ID");
    if (id.isEmpty())
        id = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    return id;
}

} // namespace

class TaskbarEntry
{
public:
    explicit TaskbarEntry(QDBusConnection bus)
        : m_bus(std::move(bus)), m_application(QStringLiteral("application://%1.desktop").arg(desktopFileId()))
    {}

    void show(const TaskbarView& view)
    {
        const bool bar = view.state != TaskbarProgress::State::Hidden;
        const bool indeterminate = view.state == TaskbarProgress::State::Indeterminate;
        const QVariantMap properties{
            {QStringLiteral("progress"), indeterminate ? 0.0 : view.value / 100.0},
            {QStringLiteral("progress-visible"), bar},
            {QStringLiteral("count"), qint64(view.count)},
            {QStringLiteral("count-visible"), view.count > 0},
            {QStringLiteral("urgent"), view.state == TaskbarProgress::State::Error},
        };
        QDBusMessage update = QDBusMessage::createSignal(
            QString::fromLatin1(s_objectPath), QString::fromLatin1(s_interface), QStringLiteral("Update"));
        update << m_application << properties;
        m_bus.send(update);
    }

private:
    QDBusConnection m_bus;
    const QString m_application;
};

void TaskbarEntryDeleter::operator()(TaskbarEntry* entry) const
{
    delete entry;
}

TaskbarEntryHandle OpenTaskbarEntry(QWidget* window)
{
    if (!window)
        return nullptr;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return nullptr;
    return TaskbarEntryHandle(new TaskbarEntry(std::move(bus)));
}

void ShowOnTaskbar(TaskbarEntry& entry, const TaskbarView& view)
{
    entry.show(view);
}

} // namespace Zelvan::Util::Backend
