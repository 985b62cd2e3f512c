// The shell (item identifier lists, SHOpenFolderAndSelectItems, ShellExecuteW), the
// security API and GetDiskFreeSpaceExW. The last two take paths of any length, in their
// extended-length form; the shell takes none longer than MAX_PATH.
#include "Util/Platforms/FileUtilsBackend_p.h"

#include "Util/Platforms/win/LongPath_p.h"
#include "Util/Platforms/win/ScopedHandle_p.h"

#include <Base/OS/CoInitializer.h>

#include <windows.h>

#include <aclapi.h>
#include <shellapi.h>
#include <shlobj.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Zelvan::Util::Backend {

namespace {

struct IdListFree
{
    void operator()(ITEMIDLIST* list) const { ILFree(list); }
};
using IdList = std::unique_ptr<ITEMIDLIST, IdListFree>;

IdList CreateIdList(const ioPath& path)
{
    return IdList(ILCreateFromPathW(path.wstring().c_str()));
}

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

// Builds the identifier lists before asking the shell for anything, so one path that yields no
// list refuses the whole request. With no items, the count of zero makes the shell open the
// folder's parent and select the folder there.
RevealOutcome ShowItems(const ioPath& folder, const std::vector<ioPath>& items)
{
    const IdList folderList = CreateIdList(folder);
    if (!folderList)
        return RevealOutcome::Refused;
    std::vector<IdList> itemLists;
    // Borrowed pointers to the lists that itemLists owns. Moving an IdList leaves the list itself
    // in place, so they stay valid through the shell call.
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
        // SHOpenFolderAndSelectItems needs COM initialised on the calling thread.
        const Core::CoInitializer com;
        result = SHOpenFolderAndSelectItems(folderList.get(), static_cast<UINT>(children.size()), children.data(), 0);
    }
    // Stricter than SUCCEEDED: another success code, such as S_FALSE, counts as refused.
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

// Weighs the folder's access list against the process's token instead of trying the operation, so
// nothing is created or listed. A step that fails reads as no access.
bool HasAccess(const QString& folder, FolderAccess access)
{
    PSECURITY_DESCRIPTOR rawDescriptor = nullptr;
    // AccessCheck needs the owner and group in the descriptor as well as the access list.
    const DWORD found = GetNamedSecurityInfoW(Internal::ExtendedLengthPath(folder.toStdWString()).c_str(),
        SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, nullptr,
        nullptr, nullptr, nullptr, &rawDescriptor);
    const std::unique_ptr<void, LocalMemoryFree> descriptor(rawDescriptor);
    if (found != ERROR_SUCCESS || !descriptor || !IsValidSecurityDescriptor(descriptor.get()))
        return false;

    Internal::ScopedHandle token;
    // AccessCheck takes only an impersonation token, and a process token is a primary one, hence
    // the duplicate.
    Internal::ScopedHandle impersonation;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_IMPERSONATE | TOKEN_QUERY | TOKEN_DUPLICATE | STANDARD_RIGHTS_READ,
            token.receive())
        || !DuplicateToken(token.get(), SecurityImpersonation, impersonation.receive()))
        return false;

    GENERIC_MAPPING mapping{FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE, FILE_ALL_ACCESS};
    DWORD right = RequestedRight(access);
    // AccessCheck accepts no generic rights. The two that RequestedRight returns are specific
    // already and pass through unchanged.
    MapGenericMask(&right, &mapping);
    PRIVILEGE_SET privileges{};
    DWORD privilegesLength = sizeof(privileges);
    DWORD granted = 0;
    BOOL accessStatus = FALSE;
    // The return value tells only whether the check ran; accessStatus holds its verdict.
    return AccessCheck(descriptor.get(), impersonation.get(), right, &mapping, &privileges, &privilegesLength, &granted,
               &accessStatus)
        && accessStatus;
}

// Returns the bytes the calling user may still use, which a quota can hold below the volume's free
// space. Only a failure, returned as -1, writes to failure.
long long AvailableDiskSpace(const ioPath& folder, SystemFailure* failure)
{
    SetLastError(0);
    ULARGE_INTEGER availableToCaller{};
    ULARGE_INTEGER total{};
    ULARGE_INTEGER totalFree{};
    // A folder, with the closing separator that a share's root must have.
    std::wstring directory = Internal::ExtendedLengthPath(folder.wstring());
    // A path ending in Data gains a separator, one that already ends in a backslash is left alone,
    // and an empty one stays empty instead of turning into the current drive's root.
    if (!directory.empty() && directory.back() != L'\\')
        directory += L'\\';
    if (!GetDiskFreeSpaceExW(directory.c_str(), &availableToCaller, &total, &totalFree)) {
        *failure = ZQTUTIL_SYSTEM_FAILURE(GetLastError());
        return -1;
    }
    return static_cast<long long>(availableToCaller.QuadPart);
}

} // namespace Zelvan::Util::Backend
