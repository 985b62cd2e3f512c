#pragma once

// What Util/TemporaryDir.cpp asks of the operating system; Platforms/win/TemporaryDir.cpp
// and Platforms/linux/TemporaryDir.cpp answer. Not installed.

#include <QString>

namespace Zelvan::Util::Platform {

// Creates `folder` and its missing parents; results are left to the folder's users to find
// out. Where other users share the temporary folder, each new level is private to the user.
void CreateFolderPath(const QString& folder);

enum class FolderTrust {
    Trusted,      // ours, or nothing that could belong to someone else
    SymbolicLink, // could lead anywhere
    OtherOwner,
};

// Whether `folder` may be emptied and used for the user's temporary folders.
FolderTrust CheckFolderTrust(const QString& folder);

} // namespace Zelvan::Util::Platform
