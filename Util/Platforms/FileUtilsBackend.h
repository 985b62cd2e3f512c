#pragma once

// What Util/FileUtils.cpp asks of the operating system; Platforms/win/FileUtils.cpp and
// Platforms/linux/FileUtils.cpp answer. Not installed.

#include <Base/Filesystem/ioPath.h>

#include <QString>

#include <boost/filesystem/path.hpp>

#include <memory>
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

enum class EntryKind {
    File,
    Link,
    Folder,
    Other, // anything else (on Windows: junctions and other reparse points)
};

// The entries of one folder, hidden ones included, and what is done to them. Where the
// system allows it, the folder is read through a handle of its own and its entries are
// looked at and removed relative to it, so that an entry costs no walk along its whole
// path (the way du and rm work); names need not be valid text there.
class FolderListing
{
public:
    using Name = boost::filesystem::path::string_type;

    struct Entry
    {
        Name name;
        EntryKind kind = EntryKind::Other;
    };

    // Opens `folder`.
    explicit FolderListing(const boost::filesystem::path& folder);
    // Opens the sub-folder `name` of `parent` (an entry of kind Folder).
    FolderListing(const FolderListing& parent, const Name& name);
    ~FolderListing();

    FolderListing(const FolderListing&) = delete;
    FolderListing& operator=(const FolderListing&) = delete;

    // The next entry (never "." or ".."); false at the end, or when the listing fails.
    bool next(Entry* entry);
    // True once opening or reading the listing failed.
    bool failed() const;

    // The size of the regular file that the entry `name` is or links to; false if there is
    // none or its status cannot be read.
    bool fileSize(const Name& name, long long* size) const;
    // When the entry `name` (or what it links to) was last modified, in milliseconds since
    // the epoch; false if that cannot be read.
    bool modifiedTime(const Name& name, qint64* msecs) const;
    // Removes the entry `name` itself: a file, a link (never what it points to), a pipe...
    void removeEntry(const Name& name) const;
    // Removes the entry `name` if it is an empty folder.
    void removeFolder(const Name& name) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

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
