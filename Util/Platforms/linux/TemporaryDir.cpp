// Levels of the base folder made with mkdir(2) mode 0700 and checked with lstat(2): the
// temporary folder is shared by every local user.
#include "Util/Platforms/TemporaryDirBackend.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace Zelvan::Util::Platform {

void CreateFolderPath(const QString& folder)
{
    const QByteArray path = QFile::encodeName(QDir::cleanPath(folder));
    for (int end = 1; end <= path.size(); ++end) {
        // Existing levels (the shared temporary folder above all) are left as they are.
        if (end == path.size() || path.at(end) == '/')
            ::mkdir(path.left(end).constData(), S_IRWXU);
    }
}

FolderTrust CheckFolderTrust(const QString& folder)
{
    struct stat info;
    if (::lstat(QFile::encodeName(folder).constData(), &info) != 0)
        return FolderTrust::Trusted; // nothing there: creating the folder inside fails on its own
    if (S_ISLNK(info.st_mode))
        return FolderTrust::SymbolicLink;
    if (info.st_uid != ::geteuid())
        return FolderTrust::OtherOwner;
    return FolderTrust::Trusted;
}

} // namespace Zelvan::Util::Platform
