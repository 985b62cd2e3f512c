#include "Util/Platforms/AutoLauncherBackend.h"

#include "Util/AutoLauncherRules.h"

#include <Util/Conversions.h>

#include <QDir>
#include <QFile>
#include <QSaveFile>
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

} // namespace

bool AutoLauncherImpl::IsInAutorun(const QString& name)
{
    // Listed rather than looked up, so that the test stays exact on any file system.
    return GetAutorunNames().contains(name);
}

bool AutoLauncherImpl::AddToAutorun(const QString& name, const QString& programPath, const QStringList& arguments)
{
    if (!Internal::AcceptEntryName(name) || !Internal::AcceptEntryCommand(programPath, arguments))
        return false;
    const QString path = entryPath(name);
    // Written beside and renamed: a failure never leaves half an entry. Unbuffered, since
    // QSaveFile commits (and so replaces the old entry) even when flushing its buffer fails.
    QSaveFile file(path);
    if (!QDir().mkpath(autostartFolder()) || !file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)
        || file.write(Internal::DesktopEntry(name, programPath, arguments)) < 0 || !file.commit()) {
        LOG(ERROR) << "Autostart entry cannot be written: " << QStringToUtf8(path);
        return false;
    }
    return true;
}

bool AutoLauncherImpl::RemoveFromAutorun(const QString& name)
{
    if (name.isEmpty() || !Internal::AcceptEntryName(name))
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
    QStringList names = QDir(autostartFolder())
                            .entryList({QStringLiteral("*") + s_suffix}, QDir::Files | QDir::CaseSensitive, QDir::Name);
    for (QString& name : names)
        name.chop(s_suffix.size());
    return names;
}

} // namespace Zelvan::Util
