// Folder listings through Boost.Filesystem, the shell (item identifier lists,
// SHOpenFolderAndSelectItems, ShellExecuteW), the security API and GetDiskFreeSpaceExW.
#include "Util/Platforms/FileUtilsBackend.h"

#include <Base/OS/CoInitializer.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <windows.h>

#include <aclapi.h>
#include <shellapi.h>
#include <shlobj.h>

#include <boost/filesystem/directory.hpp>
#include <boost/filesystem/operations.hpp>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace fs = boost::filesystem;

namespace Zelvan::Util::Backend {

namespace {

EntryKind KindOf(fs::file_type type)
{
    switch (type) {
    case fs::regular_file:
        return EntryKind::File;
    case fs::symlink_file:
        return EntryKind::Link;
    case fs::directory_file:
        return EntryKind::Folder;
    default:
        // Junctions and other reparse points among them: looked at by their whole path.
        return EntryKind::Other;
    }
}

struct IdListFree
{
    void operator()(ITEMIDLIST* list) const { ILFree(list); }
};
using IdList = std::unique_ptr<ITEMIDLIST, IdListFree>;

IdList CreateIdList(const ioPath& path)
{
    return IdList(ILCreateFromPathW(path.wstring().c_str()));
}

// A handle closed on every way out.
class ScopedHandle
{
public:
    ScopedHandle() = default;
    ~ScopedHandle()
    {
        if (m_handle)
            CloseHandle(m_handle);
    }
    ScopedHandle(const ScopedHandle&) = delete;
    ScopedHandle& operator=(const ScopedHandle&) = delete;

    HANDLE get() const { return m_handle; }
    HANDLE* receive() { return &m_handle; }

private:
    HANDLE m_handle = nullptr;
};

// Memory the security API hands out with LocalAlloc.
struct LocalMemoryFree
{
    void operator()(void* memory) const { LocalFree(memory); }
};

DWORD RequestedRight(FolderAccess access)
{
    return access == FolderAccess::CreateFiles ? FILE_ADD_FILE : FILE_LIST_DIRECTORY;
}

} // namespace

struct FolderListing::Impl
{
    explicit Impl(fs::path path) : folder(std::move(path))
    {
        boost::system::error_code error;
        entries = fs::directory_iterator(folder, error);
        failed = bool(error);
    }

    // The entry as Qt takes it: removal and times go the way QFile and QFileInfo do them.
    QString entryPath(const Name& name) const { return QString::fromStdWString((folder / name).wstring()); }

    fs::path folder;
    fs::directory_iterator entries;
    bool started = false;
    bool ended = false;
    bool failed = false;
};

FolderListing::FolderListing(const fs::path& folder) : m_impl(std::make_unique<Impl>(folder)) {}

FolderListing::FolderListing(const FolderListing& parent, const Name& name)
    : m_impl(std::make_unique<Impl>(parent.m_impl->folder / name))
{}

FolderListing::~FolderListing() = default;

bool FolderListing::next(Entry* entry)
{
    if (m_impl->failed || m_impl->ended)
        return false;
    boost::system::error_code error;
    if (m_impl->started)
        m_impl->entries.increment(error);
    m_impl->started = true;
    m_impl->failed = bool(error);
    m_impl->ended = m_impl->entries == fs::directory_iterator();
    if (m_impl->failed || m_impl->ended)
        return false;
    entry->name = m_impl->entries->path().filename().native();
    entry->kind = KindOf(m_impl->entries->symlink_status(error).type());
    return true;
}

bool FolderListing::failed() const
{
    return m_impl->failed;
}

bool FolderListing::fileSize(const Name& name, long long* size) const
{
    boost::system::error_code error;
    const boost::uintmax_t found = fs::file_size(m_impl->folder / name, error);
    if (error)
        return false;
    *size = static_cast<long long>(found);
    return true;
}

bool FolderListing::modifiedTime(const Name& name, qint64* msecs) const
{
    const QDateTime modified = QFileInfo(m_impl->entryPath(name)).lastModified();
    if (!modified.isValid())
        return false;
    *msecs = modified.toMSecsSinceEpoch();
    return true;
}

void FolderListing::removeEntry(const Name& name) const
{
    // A link to a folder, or a junction, goes with rmdir, which removes only the link.
    const QString path = m_impl->entryPath(name);
    if (!QFile::remove(path))
        QDir().rmdir(path);
}

void FolderListing::removeFolder(const Name& name) const
{
    QDir().rmdir(m_impl->entryPath(name));
}

RevealOutcome ShowItems(const ioPath& folder, const std::vector<ioPath>& items)
{
    const IdList folderList = CreateIdList(folder);
    if (!folderList)
        return RevealOutcome::Refused;
    std::vector<IdList> itemLists;
    std::vector<PCUITEMID_CHILD> children;
    itemLists.reserve(items.size());
    children.reserve(items.size());
    for (const ioPath& item : items) {
        IdList itemList = CreateIdList(item);
        if (!itemList)
            return RevealOutcome::Refused;
        children.push_back(itemList.get());
        itemLists.push_back(std::move(itemList));
    }
    HRESULT result = E_FAIL;
    {
        const Core::CoInitializer com;
        result = SHOpenFolderAndSelectItems(folderList.get(), static_cast<UINT>(children.size()), children.data(), 0);
    }
    return result == S_OK ? RevealOutcome::Shown : RevealOutcome::Refused;
}

bool ShowFolder(const ioPath& folder)
{
    const Core::CoInitializer com;
    const HINSTANCE result = ShellExecuteW(nullptr, nullptr, folder.wstring().c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    // Not a real handle: a value above 32 means success.
    return reinterpret_cast<INT_PTR>(result) > 32;
}

ioPath FolderOf(const ioPath& file)
{
    return file.parent_path();
}

bool HasAccess(const QString& folder, FolderAccess access)
{
    PSECURITY_DESCRIPTOR rawDescriptor = nullptr;
    const DWORD found = GetNamedSecurityInfoW(folder.toStdWString().c_str(), SE_FILE_OBJECT,
        OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, nullptr, nullptr, nullptr,
        nullptr, &rawDescriptor);
    const std::unique_ptr<void, LocalMemoryFree> descriptor(rawDescriptor);
    if (found != ERROR_SUCCESS || !descriptor || !IsValidSecurityDescriptor(descriptor.get()))
        return false;

    ScopedHandle token;
    ScopedHandle impersonation;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_IMPERSONATE | TOKEN_QUERY | TOKEN_DUPLICATE | STANDARD_RIGHTS_READ,
            token.receive())
        || !DuplicateToken(token.get(), SecurityImpersonation, impersonation.receive()))
        return false;

    GENERIC_MAPPING mapping{FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE, FILE_ALL_ACCESS};
    DWORD right = RequestedRight(access);
    MapGenericMask(&right, &mapping);
    PRIVILEGE_SET privileges{};
    DWORD privilegesLength = sizeof(privileges);
    DWORD granted = 0;
    BOOL accessStatus = FALSE;
    return AccessCheck(descriptor.get(), impersonation.get(), right, &mapping, &privileges, &privilegesLength, &granted,
               &accessStatus)
        && accessStatus;
}

long long AvailableDiskSpace(const ioPath& folder, SystemFailure* failure)
{
    SetLastError(0);
    ULARGE_INTEGER availableToCaller{};
    ULARGE_INTEGER total{};
    ULARGE_INTEGER totalFree{};
    if (!GetDiskFreeSpaceExW(folder.wstring().c_str(), &availableToCaller, &total, &totalFree)) {
        *failure = ZQTUTIL_SYSTEM_FAILURE(GetLastError());
        return -1;
    }
    return static_cast<long long>(availableToCaller.QuadPart);
}

} // namespace Zelvan::Util::Backend
