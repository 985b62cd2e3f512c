#pragma once

// Walks over folder trees for the file helpers and the temporary folders: depth first,
// with a stack of their own rather than recursion (any depth the file system allows
// costs memory, not stack), holding at most OpenFoldersAtOnce folders open whatever the
// depth (a folder further up is closed, its entries still to visit kept in memory, and
// opened again from its sub-folder on the way back, after checking that it is still the
// same folder). Links are never followed, and a tree changed meanwhile is never left.

#include "Util/Platforms/FolderWalkBackend_p.h"

#include <Base/Filesystem/ioPath.h>

#include <QString>
#include <QtGlobal>

#include <boost/filesystem/path.hpp>

#include <functional>
#include <memory>

namespace Zelvan::Util::Internal {

constexpr int OpenFoldersAtOnce = 8;

// The path as the system takes it: UTF-16 on Windows, the bytes as they are elsewhere
// (where names need not be valid UTF-8).
boost::filesystem::path NativePath(const Zelvan::ioPath& path);
// A path given as text, as the system takes it.
boost::filesystem::path NativePath(const QString& path);

// Told the path of something that could not be measured or entered; the path is made
// only then, from the walked folder's path and the names below it.
using PathReport = std::function<void(const boost::filesystem::path&)>;

// The size of the files in the tree of `root` (whose path is `rootPath`): files and what
// links lead to, in every folder, mounted volumes included; a link to a folder is not
// entered. An entry that cannot be measured counts 0 and is reported; a folder that
// cannot be read counts 0 as a whole and is reported.
long long TreeSize(std::unique_ptr<Backend::FolderListing> root, const boost::filesystem::path& rootPath,
    const PathReport& unmeasured);

struct PruneRules
{
    // Entries last modified later (milliseconds since the epoch) stay, and an old folder
    // that stays is not looked into.
    qint64 keepModifiedAfter = 0;
    // Entries of the root for which this answers true stay, with all they hold.
    std::function<bool(const Backend::FolderListing::Entry&)> keepInRoot;
};

// Removes what `rules` allow from the tree of `root`: each entry itself (a link, never
// what it leads to), a folder after its content, if it ends up empty. A folder on another
// volume than `root` (a mount point) is never entered; it is reported, once.
void PruneTree(std::unique_ptr<Backend::FolderListing> root, const boost::filesystem::path& rootPath,
    const PruneRules& rules, const PathReport& mountPointLeft);

} // namespace Zelvan::Util::Internal
