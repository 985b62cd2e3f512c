#pragma once

// What Util/FileUtils.cpp asks of the operating system; Platforms/win/FileUtils.cpp and
// Platforms/linux/FileUtils.cpp answer.

#include <Base/Filesystem/ioPath.h>

#include <QString>

#include <vector>

namespace Zelvan::Util::Backend {

enum class RevealOutcome {
    Shown,
    Refused,     // a path could not be resolved, or the file manager said no
    Unavailable, // nothing could be asked to show selected items
};

// Shows `folder` with `items` (not empty) selected.
RevealOutcome ShowItems(const Zelvan::ioPath& folder, const std::vector<Zelvan::ioPath>& items);
// Opens `folder` in the file manager; true if that was accepted.
bool ShowFolder(const Zelvan::ioPath& folder);
// The folder holding `file`, with `file` read the way ShowItems reads its items.
Zelvan::ioPath FolderOf(const Zelvan::ioPath& file);

enum class FolderAccess {
    CreateFiles,
    ReadFiles,
};

// Whether the current user's access rights allow that in `folder`.
bool HasAccess(const QString& folder, FolderAccess access);

// Where and why a system call failed, so that the portable half writes the log line with
// the backend's source position.
struct SystemFailure
{
    unsigned long code = 0;
    const char* file = nullptr;
    int line = 0;
};

#define ZQTUTIL_SYSTEM_FAILURE(code)                                                                                   \
    ::Zelvan::Util::Backend::SystemFailure                                                                             \
    {                                                                                                                  \
        (code), __FILE__, __LINE__                                                                                     \
    }

// Bytes available to the caller on the volume of `folder`, or -1 with `failure` filled in.
long long AvailableDiskSpace(const Zelvan::ioPath& folder, SystemFailure* failure);

} // namespace Zelvan::Util::Backend
