#include "Util/Platforms/linux/AutoLauncherFiles_p.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace Zelvan::Util::Backend {

bool WriteWholeFile(const QString& path, const QByteArray& contents)
{
    // Unbuffered: QSaveFile commits even when flushing its buffer fails (a full volume),
    // and would replace a working file with half of one.
    QSaveFile file(path);
    return QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)
        && file.write(contents) == contents.size() && file.commit();
}

} // namespace Zelvan::Util::Backend
