// Levels of the base folder made with mkdir(2) mode 0700 and checked with lstat(2): the
// temporary folder is shared by every local user.
#include "Util/Platforms/TemporaryDirBackend.h"

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace Zelvan::Util::Backend {

void CreateFolder(const QString& folder)
{
    ::mkdir(QFile::encodeName(folder).constData(), S_IRWXU);
}

FolderTrust CheckFolderTrust(const QString& folder)
{
    struct stat info;
    if (::lstat(QFile::encodeName(folder).constData(), &info) != 0)
        return FolderTrust::Trusted; // nothing there: making the folder inside fails on its own
    if (S_ISLNK(info.st_mode))
        return FolderTrust::SymbolicLink;
    if (info.st_uid != ::geteuid())
        return FolderTrust::OtherOwner;
    return FolderTrust::Trusted;
}

} // namespace Zelvan::Util::Backend
