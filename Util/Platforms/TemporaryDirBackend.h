#pragma once

// What Util/TemporaryDir.cpp asks of the operating system; Platforms/win/TemporaryDir.cpp
// and Platforms/linux/TemporaryDir.cpp answer. Not installed.

#include <QString>

namespace Zelvan::Util::Backend {

// Makes the folder if it is missing (its parent exists); where other users share the
// temporary folder, private to the user. Whether it worked shows when it is used.
void CreateFolder(const QString& folder);

enum class FolderTrust {
    Trusted,      // ours, or nothing that could belong to someone else
    SymbolicLink, // could lead anywhere
    OtherOwner,
};

// Whether `folder` may be emptied and used for the user's temporary folders.
FolderTrust CheckFolderTrust(const QString& folder);

} // namespace Zelvan::Util::Backend
