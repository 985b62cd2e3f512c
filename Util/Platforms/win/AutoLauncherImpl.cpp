#include "Util/Platforms/AutoLauncherBackend_p.h"

#include "Util/AutoLauncherRules_p.h"

#include <QSettings>

namespace Zelvan::Util {

namespace {

// The current user's Run key, shared by every launcher of the process; written back when
// Qt flushes it, read through the same object at once.
QSettings& runKey()
{
    static QSettings s_runKey(QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run\\"),
        QSettings::NativeFormat);
    return s_runKey;
}

} // namespace

bool AutoLauncherImpl::IsInAutorun(const QString& name)
{
    return runKey().allKeys().contains(name);
}

bool AutoLauncherImpl::AddToAutorun(const QString& name, const QString& programPath, const QStringList& arguments)
{
    runKey().setValue(name, Internal::WindowsCommandLine(programPath, arguments));
    return true;
}

bool AutoLauncherImpl::RemoveFromAutorun(const QString& name)
{
    if (name.isEmpty())
        return false;
    runKey().remove(name);
    return true;
}

QStringList AutoLauncherImpl::GetAutorunNames()
{
    return runKey().allKeys();
}

} // namespace Zelvan::Util
