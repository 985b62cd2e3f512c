// The "TaskScheduler" launcher on Linux: a systemd user unit, wanted by the graphical
// session and enabled, queried and disabled with "systemctl --user".
#include "Util/Platforms/AutoLauncherBackend_p.h"

#include "Util/AutoLauncherRules_p.h"
#include "Util/Platforms/linux/AutoLauncherFiles_p.h"

#include <Util/Conversions.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <glog/logging.h>

#include <optional>

namespace Zelvan::Util {

namespace {

QString unitFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/systemd/user");
}

// Runs "systemctl --user <verb> -- <unit>" (the "--" keeps a unit name that starts with a
// dash from being read as an option) and waits for it. Its exit code; nothing, after one
// ERROR line with `failureText` and the reason, if it could not be started, crashed, or
// did not end in time (then it is stopped, so that it cannot change anything later).
std::optional<int> runSystemctl(const QString& verb, const QString& unit, const char* failureText)
{
    const QDeadlineTimer deadline(Internal::s_taskCommandTimeoutMs);
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QStringLiteral("systemctl"), {QStringLiteral("--user"), verb, QStringLiteral("--"), unit});
    if (!process.waitForStarted(int(deadline.remainingTime()))) {
        LOG(ERROR) << failureText << "systemctl cannot be started: " << QStringToUtf8(process.errorString());
        return std::nullopt;
    }
    if (!process.waitForFinished(int(deadline.remainingTime()))) {
        process.kill();
        process.waitForFinished(-1);
        LOG(ERROR) << failureText << "systemctl did not finish within " << Internal::s_taskCommandTimeoutMs << " ms";
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit) {
        LOG(ERROR) << failureText << "systemctl crashed";
        return std::nullopt;
    }
    return process.exitCode();
}

} // namespace

bool AutoLauncherTaskSchedulerImpl::IsInAutorun(const QString& name)
{
    if (!Internal::AcceptUnitName(name))
        return false;
    const std::optional<int> exitCode =
        runSystemctl(QStringLiteral("is-enabled"), Internal::SystemdUnitName(name), Internal::s_taskQueryFailedText);
    return exitCode == 0;
}

bool AutoLauncherTaskSchedulerImpl::AddToAutorun(
    const QString& name, const QString& programPath, const QStringList& arguments)
{
    if (!Internal::AcceptUnitName(name) || !Internal::AcceptUnitCommand(programPath, arguments))
        return false;
    const QString unit = Internal::SystemdUnitName(name);
    const QString path = unitFolder() + '/' + unit;
    // Kept to be put back if enabling fails: an enabled unit of the same name is started
    // from this file, and must not start the new program unless the add succeeded.
    QFile existing(path);
    std::optional<QByteArray> previous;
    if (existing.exists()) {
        if (!existing.open(QIODevice::ReadOnly)) {
            LOG(ERROR) << Internal::s_taskAddFailedText << "the unit cannot be read from " << QStringToUtf8(path);
            return false;
        }
        previous = existing.readAll();
        existing.close();
    }
    if (!Backend::WriteWholeFile(path, Internal::SystemdUnit(name, programPath, arguments))) {
        LOG(ERROR) << Internal::s_taskAddFailedText << "the unit cannot be written to " << QStringToUtf8(path);
        return false;
    }
    const std::optional<int> exitCode = runSystemctl(QStringLiteral("enable"), unit, Internal::s_taskAddFailedText);
    if (exitCode == 0)
        return true;
    if (exitCode)
        LOG(ERROR) << Internal::s_taskAddFailedText << "systemctl exited with code " << *exitCode;
    if (previous ? !Backend::WriteWholeFile(path, *previous) : !QFile::remove(path))
        LOG(ERROR) << Internal::s_taskAddFailedText << "the previous unit cannot be put back at "
                   << QStringToUtf8(path);
    return false;
}

bool AutoLauncherTaskSchedulerImpl::RemoveFromAutorun(const QString& name)
{
    if (name.isEmpty() || !Internal::AcceptUnitName(name))
        return false;
    const QString unit = Internal::SystemdUnitName(name);
    // Disabling a unit that does not exist exits non-zero too: only running counts.
    if (!runSystemctl(QStringLiteral("disable"), unit, Internal::s_taskRemoveFailedText))
        return false;
    QFile file(unitFolder() + '/' + unit);
    if (file.exists() && !file.remove()) {
        LOG(ERROR) << Internal::s_taskRemoveFailedText << "the unit cannot be removed from "
                   << QStringToUtf8(file.fileName());
        return false;
    }
    return true;
}

QStringList AutoLauncherTaskSchedulerImpl::GetAutorunNames()
{
    return QStringList();
}

} // namespace Zelvan::Util
