#pragma once

// What Util/FolderWalk.cpp asks of the operating system; Platforms/win/FolderWalk.cpp and
// Platforms/linux/FolderWalk.cpp answer.

#include <QtGlobal>

#include <boost/filesystem/path.hpp>

#include <memory>

namespace Zelvan::Util::Backend {

enum class EntryKind {
    File,
    Link,   // a symbolic link (on Windows a name-surrogate reparse point: a junction too)
    Folder, // a folder that is no link (on Windows a mounted volume's folder too)
    Other,  // anything else: pipes, sockets, devices
};

struct OpenedPath;

// One folder, read through a handle of its own where the system allows it: its entries
// (hidden ones included) are listed, looked at and removed relative to it, so that an
// entry costs no walk along its whole path (the way du and rm work), names need not be
// valid text, and a sub-folder is opened without following links.
class FolderListing
{
public:
    using Name = boost::filesystem::path::string_type;

    struct Entry
    {
        Name name;
        EntryKind kind = EntryKind::Other;
        bool hidden = false; // a dot file, or on Windows one with the hidden attribute
    };

    // Opens `folder` (following a link there).
    explicit FolderListing(const boost::filesystem::path& folder);
    // Opens the sub-folder `name` of `parent`; fails for a link or anything but a folder.
    FolderListing(const FolderListing& parent, const Name& name);
    ~FolderListing();

    FolderListing(const FolderListing&) = delete;
    FolderListing& operator=(const FolderListing&) = delete;

    // The next entry (never "." or ".."); false at the end, or when the listing fails.
    bool next(Entry* entry);
    // True once opening, reading or reopening the folder failed.
    bool failed() const;

    // Whether the folder lies on the same mounted volume as `other`: a folder inside a tree
    // that lies on another volume is a mount point (of another file system, or a bind mount).
    bool sameVolume(const FolderListing& other) const;

    // Who besides the current user could change the folder's entries.
    enum class Sharing {
        Private,
        OtherOwner,     // it belongs to another user
        OthersMayWrite, // its group or others may write to it, and it lacks the sticky bit (on
                        // Windows: its access list lets others add, remove or rename entries)
    };
    Sharing sharing() const;

    // Gives the folder's handles back, keeping what tells the folder apart from others;
    // read the listing to its end first. Nothing can be done with the folder until resume().
    // (Windows keeps the folder open: handles are plentiful there.)
    void suspend();
    // Opens the folder again from `child`, an open sub-folder that was opened from it (true
    // at once if it is open); false, and failed(), if what is found there is not this
    // folder any more (the tree was changed meanwhile). It lists nothing more.
    bool resume(const FolderListing& child);

    // What the entry `name` itself is (a link is not followed); Other if it is missing.
    EntryKind kind(const Name& name) const;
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
    // Makes the sub-folder `name`, for the current user alone, unless something is there.
    void makePrivateFolder(const Name& name) const;

private:
    struct Impl;
    explicit FolderListing(std::unique_ptr<Impl> impl);
    friend OpenedPath OpenPath(const boost::filesystem::path& path);

    std::unique_ptr<Impl> m_impl;
};

// What a path names, opened once: its kind is read from what was opened, so that nothing
// can be swapped in between the look and the use.
struct OpenedPath
{
    // File (a link to a file counts as one), Folder, Link (a link to anything but a file,
    // which is not followed further), or Other (anything else, or nothing there).
    EntryKind kind = EntryKind::Other;
    long long fileSize = 0;                // of a file
    std::unique_ptr<FolderListing> folder; // of a folder, open
};
OpenedPath OpenPath(const boost::filesystem::path& path);

} // namespace Zelvan::Util::Backend
