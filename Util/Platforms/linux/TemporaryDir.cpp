// Holds and locks through flock(2) on the folders' own descriptors: the kernel ends them
// with the last descriptor, so with the process, and they belong to what was opened, never
// to a process id.
#include "Util/Platforms/TemporaryDirBackend_p.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace Zelvan::Util::Backend {

namespace {

// The folder itself, never a link in its place.
int OpenFolder(const boost::filesystem::path& folder)
{
    return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Takes the lock `operation` on `fd`; a signal meanwhile does not end the wait.
int Lock(int fd, int operation)
{
    int result;
    do
        result = ::flock(fd, operation);
    while (result != 0 && errno == EINTR);
    return result;
}

// A descriptor that holds a lock until it is closed.
class LockedFolder
{
public:
    explicit LockedFolder(int fd) : m_fd(fd) {}
    ~LockedFolder() { ::close(m_fd); }
    LockedFolder(const LockedFolder&) = delete;
    LockedFolder& operator=(const LockedFolder&) = delete;

private:
    const int m_fd;
};

// The folder opened and locked with `operation`; -1 if either failed.
int OpenLocked(const boost::filesystem::path& folder, int operation)
{
    const int fd = OpenFolder(folder);
    if (fd >= 0 && Lock(fd, operation) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

class FolderHold : public LockedFolder
{
    using LockedFolder::LockedFolder;
};

class BaseFolderLock : public LockedFolder
{
    using LockedFolder::LockedFolder;
};

void FolderHoldDeleter::operator()(FolderHold* hold) const
{
    delete hold;
}

void BaseFolderLockDeleter::operator()(BaseFolderLock* lock) const
{
    delete lock;
}

FolderHoldHandle HoldFolder(const boost::filesystem::path& folder)
{
    // Shared: only a search for folders nobody holds asks for the exclusive lock.
    const int fd = OpenLocked(folder, LOCK_SH | LOCK_NB);
    return FolderHoldHandle(fd >= 0 ? new FolderHold(fd) : nullptr);
}

bool IsHeld(const boost::filesystem::path& folder)
{
    const int fd = OpenFolder(folder);
    if (fd < 0)
        return errno != ENOENT;
    const bool free = Lock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return !free;
}

BaseFolderLockHandle LockBaseFolder(const boost::filesystem::path& base, LockMode mode)
{
    const int fd = OpenLocked(base, mode == LockMode::Exclusive ? LOCK_EX : LOCK_SH);
    return BaseFolderLockHandle(fd >= 0 ? new BaseFolderLock(fd) : nullptr);
}

} // namespace Zelvan::Util::Backend
