#pragma once

#include <Util/ZQtUtilExport.h>

#include <Base/Filesystem/ioPath.h>

#include <QStandardPaths>
#include <QString>

#include <vector>

namespace Zelvan {

/// Why a folder typed by the user cannot serve as a destination (see IsThisPathValid).
enum class PathValidationState : int {
    Valid = 0,          ///< usable
    Empty = 1,          ///< "Destination folder path cannot be empty"
    NotAbsolute = 2,    ///< "Destination folder path must be absolute"
    NotAccessible = 3,  ///< "Can't access the specified destination folder"
    SpaceAtNameEnd = 4, ///< "Last letter in folder name mustn't be space"
    NotAvailable = 5,   ///< "The specified destination is not available"
};

} // namespace Zelvan

/// @file
/// Helpers around an application's files and output folders. They keep no state between
/// calls, may run on any thread, and report failures only through their results: none of
/// them throws for a bad path or a failed system call.
///
/// Long paths on Windows, which takes paths longer than MAX_PATH (260 characters) only in
/// the extended-length form (`\\?\C:\...`, `\\?\UNC\server\share\...`) unless the system
/// opted in: what lies below a given folder may lie at any depth and path length (the walks
/// open each entry relative to its folder), and CanCreateFileIn, CanReadFileIn,
/// IsThisPathValid and RemoveDir take a given path of any length. GetPathSize,
/// GetAvailableDiskSpace and RemoveFile take a longer one only in the extended-length form,
/// and the reveal in the file manager takes none: the shell's limit is MAX_PATH.
namespace Zelvan::Util {

/// Whether `path` can serve as a destination folder. The rules run in this order, the first
/// that fails decides:
/// - `Empty`: the text is empty (a text of blanks is not empty, and is not absolute);
/// - `NotAbsolute`: the path is relative (so is "C:folder" on Windows, which names a folder
///   inside the current folder of drive C:);
/// - `NotAccessible`: something exists at the path, but the current user may not write
///   there or a temporary file cannot really be created in it (CanCreateFileIn); the two
///   rules below are not applied to an existing path;
/// - `SpaceAtNameEnd`: a folder name of the path ends with a space (" /", " \", or a
///   final " ");
/// - `NotAvailable`: the folders cannot be created.
///
/// A missing path is probed by creating its folders and removing them again. The probe
/// follows the path as the system does: ".", empty names (doubled separators) and ".."
/// are read where they stand, after the folders before them were made, and a link on the
/// way leads to its target (so "a/link/.." is the folder above the link's target). Only the
/// folders the probe itself created are removed, never one that existed before, even when
/// the path reaches it again through "..". Two validations of overlapping new paths at the
/// same time can disturb each other's probe.
ZQTUTIL_EXPORT Zelvan::PathValidationState IsThisPathValid(const QString& path);
/// The same rules; true if the path is valid. Otherwise false, and when `message` is not
/// null it receives the refusal's text for the user, translated in the context "QObject"
/// and trimmed ("Destination folder path cannot be empty", ...). A valid path leaves
/// `*message` untouched.
ZQTUTIL_EXPORT bool IsThisPathValid(const QString& path, QString* message);

/// The size in bytes of a file, or of everything inside a folder tree (hidden entries
/// included; folders themselves count nothing), at any depth. A symbolic link counts the
/// size of the file it points to and is never entered: a link to a folder counts 0, with a
/// log line as below. Volumes mounted inside the tree are counted too, as du does (on
/// Windows a folder on which a volume is mounted is not entered and counts 0). On Windows
/// symbolic links and junctions are the links; other reparse points count as the files
/// and folders they stand for: a cloud-file placeholder with its logical size, without
/// fetching its content, a deduplicated file with its own size. Returns 0, with one ERROR
/// log line "Erorr get size for: <path>", for a
/// missing path, something that is neither a file nor a folder, or a file system error;
/// an entry inside a folder that fails that way counts 0 (with its own log line), and a
/// folder whose listing fails counts 0 as a whole, as does the whole tree when a folder is
/// moved or replaced while it is measured. A total larger than the largest long long (sparse
/// files can claim any size) is that largest value, std::numeric_limits<long long>::max().
ZQTUTIL_EXPORT long long GetPathSize(const Zelvan::ioPath& path);

/// Prunes `path`: removes every entry last modified `days` or more days ago (0: everything
/// modified up to now), at any depth; read-only files go too. An old folder is pruned the
/// same way and removed if it ends up empty; a folder modified within the period is kept
/// and not looked into. A symbolic link inside (on Windows also a junction) is removed
/// itself: what it points to is never touched (`path` itself may name a link to the folder
/// to prune). A folder on another volume than `path` (a mount point, a bind mount; on
/// Windows a folder on which a volume is mounted) is never entered: it stays, with one
/// ERROR log line "Mount point is not entered: <path>". With `removeSelf`, `path` itself is
/// removed too if it ends up empty. Everything below `path` is reached from the folder
/// above it, never again by path, and each entry is checked to be what its folder listed
/// before it is entered or removed; on Windows the folders being pruned cannot be renamed
/// by others meanwhile. Entries that cannot be removed stay, unreported, and so does
/// whatever is left when a folder is moved or replaced while it is pruned.
ZQTUTIL_EXPORT void RemoveDir(const QString& path, int days, bool removeSelf);

/// Deletes the file (or empty folder); true if it was deleted, false otherwise.
ZQTUTIL_EXPORT bool RemoveFile(Zelvan::ioPath path);

/// True if a temporary file can be created and opened in `folder` (a relative folder is
/// taken from the working directory); the file is deleted again before returning.
ZQTUTIL_EXPORT bool TryCreateTmpFile(const QString& folder);

/// A folder for `location`, with native separators: its first non-empty standard location,
/// else the first documents location, else the home folder; a symbolic link is replaced by
/// its target. The folder need not exist.
ZQTUTIL_EXPORT QString GetStandardPath(QStandardPaths::StandardLocation location);

/// The user's videos folder (GetStandardPath) joined with `name`; the folder need not exist.
ZQTUTIL_EXPORT QString GetZelvanLibraryPath(QString name);

/// Shows `folder` in the desktop's file manager with `items` (files inside it) selected, or
/// the folder alone when `items` is empty. True if the file manager was asked successfully;
/// false if the folder or an item does not exist (nothing is shown then) or the file manager
/// refused. When the items cannot be shown selected at all (no file manager that can do it)
/// the folder alone is opened instead. Forward and back slashes are accepted alike; on Linux,
/// where a back slash is an ordinary character of file names, a path that does not exist as
/// written is read with its back slashes as separators.
///
/// Inside a Flatpak sandbox the host's file manager cannot read the sandbox's paths: the
/// OpenURI portal is handed a descriptor of the file instead (OpenDirectory, which shows
/// the folder of the first item with it selected, or OpenFile of the folder alone). That
/// waits for the portal's answer (at most 60 s, on a local event loop without user input);
/// false when the user cancelled or the portal refused.
ZQTUTIL_EXPORT bool ExploreFile(const Zelvan::ioPath& folder, const std::vector<Zelvan::ioPath>& items);
/// Shows the folder of `file` with `file` selected; see above.
ZQTUTIL_EXPORT bool ExploreFile(const Zelvan::ioPath& file);
/// ExploreFile for a path given as text.
ZQTUTIL_EXPORT bool ExploreSingleFile(const QString& file);

/// True if the current user's access rights allow adding files to `folder` and a temporary
/// file can really be created there (TryCreateTmpFile), so a read-only volume, or one that
/// has no room left for a new file, answers false. The probe file is empty: a volume whose
/// space is used up but that can still take a new file answers true.
ZQTUTIL_EXPORT bool CanCreateFileIn(const QString& folder);
/// True if the current user's access rights allow listing `folder` and reading its files.
ZQTUTIL_EXPORT bool CanReadFileIn(const QString& folder);

/// The bytes available to the current user (quotas and reserved blocks taken into account)
/// on the volume of `path`: a folder, or a file whose folder exists. Returns -1, with one
/// ERROR log line "Error GetAvailableDiskSpace for mountpoint: '<path>' 0x<error code>", when
/// the system cannot tell (for example when the folder does not exist).
ZQTUTIL_EXPORT long long GetAvailableDiskSpace(const Zelvan::ioPath& path);

} // namespace Zelvan::Util
