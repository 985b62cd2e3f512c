// The "Registry" launcher on Linux: an XDG autostart entry, which desktop sessions start
// at logon (inside a Flatpak sandbox, granted by the background portal).
#include "Util/Platforms/AutoLauncherBackend_p.h"

#include "Util/AutoLauncherRules_p.h"
#include "Util/Platforms/linux/AutoLauncherFiles_p.h"
#include "Util/Platforms/linux/Portal_p.h"

#include <Util/Conversions.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <glog/logging.h>

namespace Zelvan::Util {

namespace {

const QString s_suffix = QStringLiteral(".desktop");

QString autostartFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart");
}

QString entryPath(const QString& name)
{
    return autostartFolder() + '/' + name + s_suffix;
}

QStringList entryNames()
{
    QStringList names = QDir(autostartFolder())
                            .entryList({QStringLiteral("*") + s_suffix}, QDir::Files | QDir::CaseSensitive, QDir::Name);
    for (QString& name : names)
        name.chop(s_suffix.size());
    return names;
}

// Inside a Flatpak sandbox the host's autostart folder is out of reach: the background
// portal writes the host's entry, one per application, and the entries written here, in
// the sandbox's own configuration (which nothing starts from), record what it granted.
bool askBackgroundPortal(const QString& name, bool autostart, const QStringList& commandLine)
{
    QVariantMap options{{QStringLiteral("autostart"), autostart}, {QStringLiteral("dbus-activatable"), false}};
    if (autostart)
        options.insert(QStringLiteral("commandline"), commandLine);
    const Backend::Portal::Answer answer = Backend::Portal::Ask(
        QStringLiteral("org.freedesktop.portal.Background"), QStringLiteral("RequestBackground"), {QString()}, options);
    const QVariant granted = answer.results.value(QStringLiteral("autostart"));
    if (answer.outcome == Backend::Portal::Outcome::Granted && granted.userType() == QMetaType::Bool
        && granted.toBool() == autostart)
        return true;
    LOG(ERROR) << (autostart ? "Autostart was not granted by the background portal: "
                             : "Autostart was not withdrawn by the background portal: ")
               << QStringToUtf8(name);
    return false;
}

bool grantedInSandbox(const QString& name, const QString& programPath, const QStringList& arguments)
{
    if (!askBackgroundPortal(name, true, QStringList{programPath} + arguments))
        return false;
    // The host's one entry now runs this command: the others are gone.
    for (const QString& other : entryNames()) {
        if (other != name)
            QFile::remove(entryPath(other));
    }
    return true;
}

bool withdrawnInSandbox(const QString& name)
{
    // The host's entry runs another name's command: this one has nothing to withdraw.
    const QStringList names = entryNames();
    if (!names.isEmpty() && !names.contains(name))
        return true;
    return askBackgroundPortal(name, false, {});
}

} // namespace

bool AutoLauncherImpl::IsInAutorun(const QString& name)
{
    // Listed rather than looked up, so that the test stays exact on any file system.
    return GetAutorunNames().contains(name);
}

bool AutoLauncherImpl::AddToAutorun(const QString& name, const QString& programPath, const QStringList& arguments)
{
    if (!Internal::AcceptDesktopEntryName(name) || !Internal::AcceptDesktopEntryCommand(programPath, arguments))
        return false;
    if (Backend::InFlatpakSandbox() && !grantedInSandbox(name, programPath, arguments))
        return false;
    const QString path = entryPath(name);
    if (!Backend::WriteWholeFile(path, Internal::DesktopEntry(name, programPath, arguments))) {
        LOG(ERROR) << "Autostart entry cannot be written: " << QStringToUtf8(path);
        return false;
    }
    return true;
}

bool AutoLauncherImpl::RemoveFromAutorun(const QString& name)
{
    if (name.isEmpty() || !Internal::AcceptEntryName(name))
        return false;
    if (Backend::InFlatpakSandbox() && !withdrawnInSandbox(name))
        return false;
    QFile file(entryPath(name));
    if (file.exists() && !file.remove()) {
        LOG(ERROR) << "Autostart entry cannot be removed: " << QStringToUtf8(file.fileName());
        return false;
    }
    return true;
}

QStringList AutoLauncherImpl::GetAutorunNames()
{
    return entryNames();
}

} // namespace Zelvan::Util
