// The path a walk starts from on Windows: looked at through Boost.Filesystem, then opened
// as a folder listing when it is a folder.
#include "Util/Platforms/FolderWalkBackend_p.h"

#include <boost/filesystem/operations.hpp>

#include <memory>

namespace fs = boost::filesystem;

namespace Zelvan::Util::Backend {

OpenedPath OpenPath(const fs::path& path)
{
    OpenedPath opened;
    boost::system::error_code error;
    const fs::file_status own = fs::symlink_status(path, error);
    if (error || !fs::exists(own))
        return opened;
    const fs::file_status target = fs::status(path, error);
    if (!error && fs::is_regular_file(target)) {
        const boost::uintmax_t size = fs::file_size(path, error);
        if (!error) {
            opened.kind = EntryKind::File;
            opened.fileSize = static_cast<long long>(size);
        }
    } else if (fs::is_symlink(own)) {
        opened.kind = EntryKind::Link;
    } else if (!error && fs::is_directory(target)) {
        opened.kind = EntryKind::Folder;
        opened.folder = std::make_unique<FolderListing>(path);
    }
    return opened;
}

} // namespace Zelvan::Util::Backend
