#include "Util/Platforms/AutoLauncherBackend_p.h"

#include "Util/AutoLauncherRules_p.h"

#include <Util/Conversions.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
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
    // Unbuffered: QSaveFile commits even when flushing its buffer fails (a full volume),
    // replacing a working unit with half of one.
    QSaveFile file(unitFolder() + '/' + unit);
    if (!QDir().mkpath(unitFolder()) || !file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)
        || file.write(Internal::SystemdUnit(name, programPath, arguments)) < 0 || !file.commit()) {
        LOG(ERROR) << Internal::s_taskAddFailedText << "the unit cannot be written to "
                   << QStringToUtf8(file.fileName());
        return false;
    }
    const std::optional<int> exitCode = runSystemctl(QStringLiteral("enable"), unit, Internal::s_taskAddFailedText);
    if (!exitCode)
        return false;
    if (*exitCode != 0) {
        LOG(ERROR) << Internal::s_taskAddFailedText << "systemctl exited with code " << *exitCode;
        return false;
    }
    return true;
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
