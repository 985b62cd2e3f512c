// The temporary folder belongs to the user alone here: folders are made as Qt makes them,
// and every one is trusted.
#include "Util/Platforms/TemporaryDirBackend.h"

#include <QDir>

namespace Zelvan::Util::Backend {

void CreateFolder(const QString& folder)
{
    QDir().mkdir(folder);
}

FolderTrust CheckFolderTrust(const QString&)
{
    return FolderTrust::Trusted;
}

} // namespace Zelvan::Util::Backend
