#pragma once

/// @file
/// Discovery of video DVDs and their labels. Video DVDs are recognised by their folder
/// structure alone: a folder "VIDEO_TS", optionally beside "AUDIO_TS". A copy of a disc on
/// a hard drive counts too.

#include <Util/ZQtUtilExport.h>

#include <Base/Filesystem/ioPath.h>

#include <string>
#include <vector>

namespace Zelvan::Util {

/// The root of every mounted drive that holds a "VIDEO_TS" folder, in the system's order
/// of drives (on Linux: of the mount table), each ending in a separator ("D:/",
/// "/media/user/DISC/"). Drives that cannot be examined are left out.
ZQTUTIL_EXPORT std::vector<Zelvan::ioPath> MountedDVD();

/// A human-readable label, in UTF-8, for the DVD at `path`, which is either the disc's
/// root or its "VIDEO_TS" folder:
///  - a "VIDEO_TS" folder (the name compared ignoring case) whose parent holds nothing but
///    "VIDEO_TS", "AUDIO_TS" (exactly so written), "Thumbs.db" and dot files: the name of
///    that parent, or, when the parent is a drive root, the drive's volume label;
///  - any other "VIDEO_TS" folder: its own name as written on disk;
///  - any other folder: its name, or, for a drive root, the volume label.
/// Where the volume label cannot be read, the folder's own name stands in (which is empty
/// for a root such as "D:/"). On Linux the root of any mounted volume is a drive root.
ZQTUTIL_EXPORT std::string DVDLabel(const Zelvan::ioPath& path);

} // namespace Zelvan::Util
