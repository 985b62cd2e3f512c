#include "Util/DVDUtils.h"

#include "Util/Platforms/DVDUtilsBackend_p.h"

#include <QDir>

namespace Zelvan::Util {

namespace {

// The folders of a video disc's structure, "VIDEO_TS" first.
const QStringList& structureFolders()
{
    static const QStringList s_structureFolders{QStringLiteral("VIDEO_TS"), QStringLiteral("AUDIO_TS")};
    return s_structureFolders;
}

const QString& videoFolder()
{
    return structureFolders().first();
}

// A drive root is where the volume label names the disc.
bool isDriveRoot(const QDir& dir)
{
    QDir up(dir);
    return !up.cdUp() || Backend::IsVolumeRoot(dir.absolutePath());
}

QString driveLabel(const QDir& root, const QString& fallback)
{
    return Backend::VolumeLabel(root.absolutePath()).value_or(fallback);
}

std::string toUtf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

} // namespace

std::vector<Zelvan::ioPath> MountedDVD()
{
    std::vector<Zelvan::ioPath> discs;
    for (QString root : Backend::DriveRoots()) {
        if (!root.endsWith('/'))
            root += '/';
        if (QDir(root + videoFolder()).exists())
            discs.emplace_back(root.toUtf8().constData());
    }
    return discs;
}

std::string DVDLabel(const Zelvan::ioPath& path)
{
    const QDir dir(QString::fromStdString(path.utf8string()));
    const QString name = dir.dirName();
    if (name.toUpper() != videoFolder())
        return toUtf8(isDriveRoot(dir) ? driveLabel(dir, name) : name);

    QDir parent(dir);
    parent.cdUp();
    const QString parentName = parent.dirName();
    // Hidden entries are not listed; dot files and the thumbnail cache of a copied disc
    // are not part of it either, but the structure folders must be written as on a disc.
    const QStringList entries =
        parent.entryList(QDir::Dirs | QDir::Files | QDir::NoDot | QDir::NoDotDot, QDir::Unsorted);
    for (const QString& entry : entries) {
        if (entry.startsWith('.') || entry == QLatin1String("Thumbs.db"))
            continue;
        if (!structureFolders().contains(entry))
            return toUtf8(name);
    }
    return toUtf8(isDriveRoot(parent) ? driveLabel(parent, name) : parentName);
}

} // namespace Zelvan::Util
