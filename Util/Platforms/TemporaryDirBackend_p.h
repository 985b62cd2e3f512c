#pragma once

// What Util/TemporaryDir.cpp asks of the system; Platforms/win/TemporaryDir.cpp and
// Platforms/linux/TemporaryDir.cpp answer. A living TemporaryDir holds its folder, so that
// the cleaning of the base folder at another process's start passes it by; the hold ends
// with the process, however it ends, and cannot be taken over by a process that happens to
// get the same id later.

#include <boost/filesystem/path.hpp>

#include <memory>

namespace Zelvan::Util::Backend {

// A hold on a folder, for as long as the object lives; each backend defines what it holds.
class FolderHold;

struct FolderHoldDeleter
{
    void operator()(FolderHold* hold) const;
};

using FolderHoldHandle = std::unique_ptr<FolderHold, FolderHoldDeleter>;

// Holds `folder`; null when the system gives no hold there.
FolderHoldHandle HoldFolder(const boost::filesystem::path& folder);

// Whether some process holds `folder`; also true when that cannot be told, so that a folder
// is removed only when it is certainly nobody's.
bool IsHeld(const boost::filesystem::path& folder);

// A lock on the base folder, across processes: shared while a folder is made and held,
// exclusive while the folders nobody holds are looked for, so that no folder is found
// between its making and its hold. Waits for the lock; holds nothing when the system gives
// no lock there.
class BaseFolderLock;

struct BaseFolderLockDeleter
{
    void operator()(BaseFolderLock* lock) const;
};

using BaseFolderLockHandle = std::unique_ptr<BaseFolderLock, BaseFolderLockDeleter>;

enum class LockMode {
    Shared,
    Exclusive,
};

BaseFolderLockHandle LockBaseFolder(const boost::filesystem::path& base, LockMode mode);

} // namespace Zelvan::Util::Backend
