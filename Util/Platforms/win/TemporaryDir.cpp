// Holds are folder handles that do not share the right to delete: while one is open, the
// folder can be neither removed nor renamed, and a look for that right fails. The base
// folder's lock is a byte range of a hidden file in it (LockFileEx), since a folder takes
// none. The system closes both with the process.
#include "Util/Platforms/TemporaryDirBackend_p.h"

#include <windows.h>

namespace Zelvan::Util::Backend {

namespace {

constexpr DWORD s_folderFlags = FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT;

// A handle that is closed with the object.
class OpenHandle
{
public:
    explicit OpenHandle(HANDLE handle) : m_handle(handle) {}
    ~OpenHandle() { CloseHandle(m_handle); }
    OpenHandle(const OpenHandle&) = delete;
    OpenHandle& operator=(const OpenHandle&) = delete;

    HANDLE handle() const { return m_handle; }

private:
    const HANDLE m_handle;
};

} // namespace

class FolderHold : public OpenHandle
{
    using OpenHandle::OpenHandle;
};

class BaseFolderLock : public OpenHandle
{
public:
    using OpenHandle::OpenHandle;
    // Given back at once: the system may take its time over the locks of a closed file.
    ~BaseFolderLock()
    {
        OVERLAPPED start{};
        UnlockFileEx(handle(), 0, 1, 0, &start);
    }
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
    // Listing access, so that the share mode counts; every right but deletion shared.
    const HANDLE handle = CreateFileW(folder.c_str(), FILE_LIST_DIRECTORY | SYNCHRONIZE,
        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, s_folderFlags, nullptr);
    return FolderHoldHandle(handle != INVALID_HANDLE_VALUE ? new FolderHold(handle) : nullptr);
}

bool IsHeld(const boost::filesystem::path& folder)
{
    const HANDLE handle = CreateFileW(folder.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, s_folderFlags, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
    }
    CloseHandle(handle);
    return false;
}

BaseFolderLockHandle LockBaseFolder(const boost::filesystem::path& base, LockMode mode)
{
    const HANDLE handle = CreateFileW((base / L".lock").c_str(), GENERIC_READ | GENERIC_WRITE,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return nullptr;
    OVERLAPPED start{};
    if (!LockFileEx(handle, mode == LockMode::Exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0, 0, 1, 0, &start)) {
        CloseHandle(handle);
        return nullptr;
    }
    return BaseFolderLockHandle(new BaseFolderLock(handle));
}

} // namespace Zelvan::Util::Backend
