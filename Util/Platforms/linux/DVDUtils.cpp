#include "Util/Platforms/DVDUtilsBackend_p.h"

#include <QFileInfo>
#include <QStorageInfo>

namespace Zelvan::Util::Backend {

QStringList DriveRoots()
{
    QStringList roots;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        // A folder mounted over again appears once per mount in the table.
        if (!roots.contains(volume.rootPath()))
            roots.append(volume.rootPath());
    }
    return roots;
}

bool IsVolumeRoot(const QString& path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty())
        return false;
    const QStorageInfo volume(canonical);
    return volume.isValid() && volume.rootPath() == canonical;
}

std::optional<QString> VolumeLabel(const QString& path)
{
    // Qt finds labels through udev's /dev/disk/by-label links; without them, or for a
    // volume without a label, there is none to tell.
    const QStorageInfo volume(path);
    if (!volume.isValid() || volume.name().isEmpty())
        return std::nullopt;
    return volume.name();
}

} // namespace Zelvan::Util::Backend
