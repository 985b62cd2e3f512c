// Folders read through directory descriptors: sub-folders opened with openat(2) without
// following links, entries looked at and removed with fstatat(2) and unlinkat(2) relative
// to them, the mount a folder lies on from statx(2); a path opened once with O_PATH and its
// kind read from the descriptor.
#include "Util/Platforms/FolderWalkBackend_p.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace Zelvan::Util::Backend {

namespace {

// O_DIRECTORY makes the open fail on anything but a folder, and O_CLOEXEC keeps the descriptor out
// of programs started meanwhile. O_NOFOLLOW is not here because only the sub-folder constructor
// adds it: a link given as the starting path is followed, a link found below it is not.
constexpr int s_folderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

EntryKind KindOfMode(mode_t mode)
{
    if (S_ISREG(mode))
        return EntryKind::File;
    if (S_ISLNK(mode))
        return EntryKind::Link;
    if (S_ISDIR(mode))
        return EntryKind::Folder;
    // Sockets, pipes and device nodes end here.
    return EntryKind::Other;
}

} // namespace

struct FolderListing::Impl
{
    explicit Impl(int openedFd) : fd(openedFd), failed(openedFd < 0) {}
    ~Impl() { release(); }

    void release()
    {
        // Exactly one of the two closes may run: closing fd again after closedir could hit a
        // descriptor that another thread has just been given the same number for.
        if (dir)
            ::closedir(dir); // closes fd too
        else if (fd >= 0)
            ::close(fd);
        dir = nullptr;
        fd = -1;
    }

    // The stream is made at the first read, so that a folder that is only looked into
    // costs no buffer.
    bool startListing()
    {
        // A suspended folder has ended set, so even after resume() gives it a descriptor again, no
        // second stream is made and its entries are not listed twice.
        if (!dir && !failed && !ended) {
            dir = ::fdopendir(fd);
            if (!dir) {
                release();
                failed = true;
            }
        }
        return dir;
    }

    // Which folder it is and which mount it lies on, read when first asked (the mount
    // from kernels that tell it; the device otherwise).
    struct Identity
    {
        dev_t device = 0;
        ino_t inode = 0;
        unsigned long long mount = 0;
        bool mountKnown = false;
    };
    const Identity& identity() const
    {
        if (!identified && fd >= 0) {
            struct statx info;
            if (::statx(fd, "", AT_EMPTY_PATH, STATX_INO | STATX_MNT_ID, &info) == 0) {
                known.device = makedev(info.stx_dev_major, info.stx_dev_minor);
                known.inode = info.stx_ino;
                known.mount = info.stx_mnt_id;
                known.mountKnown = (info.stx_mask & STATX_MNT_ID) != 0;
                identified = true;
            } else if (struct stat status; ::fstat(fd, &status) == 0) {
                known.device = status.st_dev;
                known.inode = status.st_ino;
                identified = true;
            }
        }
        return known;
    }

    int fd = -1;
    DIR* dir = nullptr;
    bool failed = false;
    bool ended = false; // read to its end, or resumed
    mutable bool identified = false;
    mutable Identity known;
};

FolderListing::FolderListing(const boost::filesystem::path& folder)
    : m_impl(std::make_unique<Impl>(::open(folder.c_str(), s_folderFlags)))
{}

FolderListing::FolderListing(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

// Opening relative to the parent's descriptor needs the parent not to be suspended at that moment;
// otherwise, or if name is a link or no folder, this listing starts as failed.
FolderListing::FolderListing(const FolderListing& parent, const Name& name)
    : m_impl(std::make_unique<Impl>(
        parent.m_impl->fd >= 0 ? ::openat(parent.m_impl->fd, name.c_str(), s_folderFlags | O_NOFOLLOW) : -1))
{}

FolderListing::~FolderListing() = default;

bool FolderListing::next(Entry* entry)
{
    if (!m_impl->startListing())
        return false;
    for (;;) {
        // readdir returns null both at the end and on an error, and leaves errno alone at the end,
        // so only a zero set beforehand tells the two apart.
        errno = 0;
        const dirent* found = ::readdir(m_impl->dir);
        if (!found) {
            m_impl->failed = errno != 0;
            m_impl->ended = true;
            return false;
        }
        const char* name = found->d_name;
        // Skips just "." and ".."; names such as ".x" or "..." go through and are marked hidden.
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        entry->name = name;
        entry->hidden = name[0] == '.';
        switch (found->d_type) {
        case DT_REG:
            entry->kind = EntryKind::File;
            break;
        case DT_LNK:
            entry->kind = EntryKind::Link;
            break;
        case DT_DIR:
            entry->kind = EntryKind::Folder;
            break;
        case DT_UNKNOWN:
            // Some file systems do not tell the kind in the listing.
            entry->kind = kind(entry->name);
            break;
        default:
            entry->kind = EntryKind::Other;
        }
        return true;
    }
}

bool FolderListing::failed() const
{
    return m_impl->failed;
}

bool FolderListing::sameVolume(const FolderListing& other) const
{
    const Impl::Identity& mine = m_impl->identity();
    const Impl::Identity& theirs = other.m_impl->identity();
    // A folder that cannot tell where it lies is not entered as if it were on this volume.
    if (!m_impl->identified || !other.m_impl->identified)
        return false;
    if (mine.mountKnown && theirs.mountKnown)
        return mine.mount == theirs.mount;
    return mine.device == theirs.device;
}

// A folder that cannot be examined is reported as OtherOwner. Where the sticky bit is set, others
// may add entries but not remove or rename those they do not own, so for the user's own folder
// mode 0775 gives OthersMayWrite and mode 1777 gives Private.
FolderListing::Sharing FolderListing::sharing() const
{
    struct stat status;
    if (m_impl->fd < 0 || ::fstat(m_impl->fd, &status) != 0 || status.st_uid != ::geteuid())
        return Sharing::OtherOwner;
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) && !(status.st_mode & S_ISVTX))
        return Sharing::OthersMayWrite;
    return Sharing::Private;
}

// Frees the descriptor while sub-folders are being read, so deep trees do not hold one per level.
// The identity has to be read first, as it needs the open descriptor.
void FolderListing::suspend()
{
    m_impl->identity();
    m_impl->release();
    m_impl->ended = true;
}

// Goes back up through the child's "..", so the child must still be open.
bool FolderListing::resume(const FolderListing& child)
{
    if (m_impl->fd >= 0)
        return true;
    const int fd = child.m_impl->fd >= 0 ? ::openat(child.m_impl->fd, "..", s_folderFlags) : -1;
    struct stat status;
    const Impl::Identity& expected = m_impl->identity();
    // If the child was moved meanwhile, its ".." is a different folder. Device and inode must both
    // match those kept by suspend(), or the new descriptor is closed and the listing fails.
    if (fd < 0 || ::fstat(fd, &status) != 0 || !m_impl->identified || status.st_dev != expected.device
        || status.st_ino != expected.inode) {
        if (fd >= 0)
            ::close(fd);
        m_impl->failed = true;
        return false;
    }
    m_impl->fd = fd;
    return true;
}

// Looks at the entry itself, so a link is reported as Link whatever it points to; a name that is
// gone gives Other.
EntryKind FolderListing::kind(const Name& name) const
{
    struct stat status;
    if (m_impl->fd < 0 || ::fstatat(m_impl->fd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return EntryKind::Other;
    return KindOfMode(status.st_mode);
}

// Unlike kind(), this follows links: a link to a regular file gives the size of its target, and a
// link to a folder gives false.
bool FolderListing::fileSize(const Name& name, long long* size) const
{
    struct stat status;
    if (m_impl->fd < 0 || ::fstatat(m_impl->fd, name.c_str(), &status, 0) != 0 || !S_ISREG(status.st_mode))
        return false;
    *size = static_cast<long long>(status.st_size);
    return true;
}

// Follows links too. Whole milliseconds are kept: 5 s and 250999999 ns give 5250.
bool FolderListing::modifiedTime(const Name& name, qint64* msecs) const
{
    struct stat status;
    if (m_impl->fd < 0 || ::fstatat(m_impl->fd, name.c_str(), &status, 0) != 0)
        return false;
    *msecs = qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000;
    return true;
}

// Removes a link itself, not its target, and does not remove folders. Failure is not reported.
void FolderListing::removeEntry(const Name& name) const
{
    if (m_impl->fd >= 0)
        ::unlinkat(m_impl->fd, name.c_str(), 0);
}

// Succeeds on an empty folder only, so the contents have to be removed first.
void FolderListing::removeFolder(const Name& name) const
{
    if (m_impl->fd >= 0)
        ::unlinkat(m_impl->fd, name.c_str(), AT_REMOVEDIR);
}

// Mode 0700 is set at creation, so there is no moment with wider rights. A name that already
// exists is left as it is, with its own mode.
void FolderListing::makePrivateFolder(const Name& name) const
{
    if (m_impl->fd >= 0)
        ::mkdirat(m_impl->fd, name.c_str(), S_IRWXU);
}

OpenedPath OpenPath(const boost::filesystem::path& path)
{
    // O_PATH opens without reading: no side effect on a device, no wait on a pipe. The
    // path itself first, to tell a link from what it leads to.
    OpenedPath opened;
    const int fd = ::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    struct stat status;
    if (fd < 0 || ::fstat(fd, &status) != 0) {
        if (fd >= 0)
            ::close(fd);
        return opened;
    }
    opened.kind = KindOfMode(status.st_mode);
    if (opened.kind == EntryKind::Link) {
        // A link counts what it leads to only when that is a file.
        const int target = ::open(path.c_str(), O_PATH | O_CLOEXEC);
        if (target >= 0 && ::fstat(target, &status) == 0 && S_ISREG(status.st_mode)) {
            opened.kind = EntryKind::File;
            opened.fileSize = static_cast<long long>(status.st_size);
        }
        if (target >= 0)
            ::close(target);
    } else if (opened.kind == EntryKind::File) {
        opened.fileSize = static_cast<long long>(status.st_size);
    } else if (opened.kind == EntryKind::Folder) {
        // The folder that was looked at, opened for reading: "." of it is that very folder.
        opened.folder.reset(new FolderListing(std::make_unique<FolderListing::Impl>(::openat(fd, ".", s_folderFlags))));
    }
    ::close(fd);
    return opened;
}

} // namespace Zelvan::Util::Backend
