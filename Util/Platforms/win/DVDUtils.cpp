#include "Util/Platforms/DVDUtilsBackend_p.h"

#include <QDir>
#include <QFileInfo>

#include <windows.h>

#include <cstdlib>
#include <string>

namespace Zelvan::Util::Backend {

QStringList DriveRoots()
{
    QStringList roots;
    for (const QFileInfo& drive : QDir::drives())
        roots.append(drive.absolutePath());
    return roots;
}

bool IsVolumeRoot(const QString&)
{
    // Drive roots have no parent folder; nothing else counts as a root here.
    return false;
}

std::optional<QString> VolumeLabel(const QString& path)
{
    constexpr int bufferSize = MAX_PATH + 1;
    wchar_t fullPath[bufferSize];
    if (!_wfullpath(fullPath, path.toStdWString().c_str(), bufferSize))
        return std::nullopt;
    // A path without a drive letter leaves "\" alone, whose query fails.
    wchar_t drive[_MAX_DRIVE] = {};
    _wsplitpath_s(fullPath, drive, _MAX_DRIVE, nullptr, 0, nullptr, 0, nullptr, 0);
    const std::wstring root = std::wstring(drive) + L'\\';

    wchar_t label[bufferSize] = {};
    if (!GetVolumeInformationW(root.c_str(), label, bufferSize, nullptr, nullptr, nullptr, nullptr, 0))
        return std::nullopt;
    return QString::fromWCharArray(label);
}

} // namespace Zelvan::Util::Backend
