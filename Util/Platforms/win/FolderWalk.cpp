// Folders read through handles, everything below the walked folder relative to them: an
// entry is opened by its name relative to its folder's handle (NtCreateFile with a root
// directory), as itself rather than what a reparse point leads to (which only the size and
// time of a link are read from), and checked to be what the listing showed before it is
// entered or removed. Kinds, sizes and times come from the listing
// (GetFileInformationByHandleEx on the folder's handle) or from the entry's own handle, and
// entries are removed through their handle. Folders are held open without
// FILE_SHARE_DELETE, so that nobody renames or replaces them while they are walked.
#include "Util/Platforms/FolderWalkBackend_p.h"

#include "Util/Platforms/win/LongPath_p.h"
#include "Util/Platforms/win/ScopedHandle_p.h"

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>
#include <winioctl.h>
#include <winternl.h>

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <utility>

namespace Zelvan::Util::Backend {

namespace {

using Internal::ScopedHandle;

// Others may read and write what is open here, but not rename or remove it.
constexpr ULONG s_share = FILE_SHARE_READ | FILE_SHARE_WRITE;
constexpr ACCESS_MASK s_folderAccess = FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
constexpr DWORD s_kindAttributes = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;

// SetFileInformationByHandle's FileDispositionInfoEx (Windows 10 1607 and later) and its
// flags; MinGW's headers leave the class out.
constexpr auto s_dispositionInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);
constexpr DWORD s_dispositionDelete = 0x1;
constexpr DWORD s_dispositionPosixSemantics = 0x2;
constexpr DWORD s_dispositionIgnoreReadOnly = 0x10; // Windows 10 1809 and later
struct DispositionInfoEx
{
    DWORD flags;
};

// Room for a batch of listed entries; LONGLONG keeps the records aligned.
constexpr std::size_t s_batchUnits = 8192;

// Milliseconds since the epoch of a file time (100 ns since 1601).
qint64 MsecsSinceEpoch(const LARGE_INTEGER& time)
{
    return time.QuadPart / 10000 - Q_INT64_C(11644473600000);
}

// Opens `name`, an entry of the folder open as `folder` (a name alone: no separator, no
// path), with NtCreateFile relative to that handle.
ScopedHandle OpenEntry(HANDLE folder, const std::wstring& name, ACCESS_MASK access, ULONG options,
    ULONG disposition = FILE_OPEN, PSECURITY_DESCRIPTOR security = nullptr)
{
    if (!folder || name.empty() || name.size() > 32767 || name.find_first_of(L"\\/") != std::wstring::npos)
        return {};
    UNICODE_STRING text;
    text.Buffer = const_cast<PWSTR>(name.c_str());
    text.Length = text.MaximumLength = static_cast<USHORT>(name.size() * sizeof(wchar_t));
    OBJECT_ATTRIBUTES attributes;
    InitializeObjectAttributes(&attributes, &text, 0, folder, security);
    IO_STATUS_BLOCK status = {};
    HANDLE handle = nullptr;
    const NTSTATUS result = NtCreateFile(&handle, access, &attributes, &status, nullptr, FILE_ATTRIBUTE_NORMAL, s_share,
        disposition, options | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
    return result >= 0 ? ScopedHandle(handle) : ScopedHandle();
}

// What a listing told of an entry, and what the entry is.
struct Listed
{
    FolderListing::Name name;
    DWORD attributes = 0;
    DWORD reparseTag = 0; // of a reparse point whose own handle told it; 0 otherwise
    ULONGLONG id = 0;     // 0 where the file system has no file ids
    long long size = 0;   // the logical size (of a cloud placeholder too, without fetching it)
    qint64 modified = 0;
    EntryKind kind = EntryKind::Other;
    bool mountPoint = false; // a folder on which another volume is mounted
};

// The reparse data of a mount point (a junction or a mounted volume).
struct MountPointReparseData
{
    DWORD tag;
    WORD dataLength;
    WORD reserved;
    WORD substituteOffset;
    WORD substituteLength;
    WORD printOffset;
    WORD printLength;
    WCHAR names[1];
};

// Whether the mount point open as `handle` mounts a volume ("\??\Volume{...}\") rather
// than leading to a folder, as a junction does.
bool MountsAVolume(HANDLE handle)
{
    auto buffer = std::make_unique<LONGLONG[]>(MAXIMUM_REPARSE_DATA_BUFFER_SIZE / sizeof(LONGLONG));
    DWORD returned = 0;
    if (!DeviceIoControl(handle, FSCTL_GET_REPARSE_POINT, nullptr, 0, buffer.get(), MAXIMUM_REPARSE_DATA_BUFFER_SIZE,
            &returned, nullptr)
        || returned < offsetof(MountPointReparseData, names))
        return false;
    const auto* data = reinterpret_cast<const MountPointReparseData*>(buffer.get());
    if (data->tag != IO_REPARSE_TAG_MOUNT_POINT
        || offsetof(MountPointReparseData, names) + data->substituteOffset + data->substituteLength > returned)
        return false;
    const std::wstring target(
        data->names + data->substituteOffset / sizeof(WCHAR), data->substituteLength / sizeof(WCHAR));
    const std::wstring volume = L"\\??\\Volume{";
    return target.rfind(volume, 0) == 0 && target.size() > volume.size() + 2
        && target.compare(target.size() - 2, 2, L"}\\") == 0 && target.find(L'\\', volume.size()) == target.size() - 1;
}

// Classes the entry `listed` of the folder open as `folder` by its attributes, and a
// reparse point by its tag, read from the entry's own handle: a name surrogate (symbolic
// link, junction) is a link, unless it mounts a volume; any other (a cloud placeholder, a
// deduplicated file) is the file or folder it stands for.
void Classify(HANDLE folder, Listed* listed)
{
    const bool isFolder = listed->attributes & FILE_ATTRIBUTE_DIRECTORY;
    listed->kind = isFolder ? EntryKind::Folder : EntryKind::File;
    if (!(listed->attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return;
    const ScopedHandle entry =
        OpenEntry(folder, listed->name, FILE_READ_ATTRIBUTES | SYNCHRONIZE, FILE_OPEN_REPARSE_POINT);
    FILE_ATTRIBUTE_TAG_INFO form = {};
    if (!entry || !GetFileInformationByHandleEx(entry.get(), FileAttributeTagInfo, &form, sizeof(form))
        || !(form.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        // What it leads to was opened (Wine does so), or nothing: taken for a link, which is
        // never entered and never removed through what was opened.
        listed->kind = EntryKind::Link;
        return;
    }
    listed->reparseTag = form.ReparseTag;
    if (!IsReparseTagNameSurrogate(form.ReparseTag))
        return;
    if (form.ReparseTag == IO_REPARSE_TAG_MOUNT_POINT && isFolder && MountsAVolume(entry.get()))
        listed->mountPoint = true;
    else
        listed->kind = EntryKind::Link;
}

// The path of what `handle` is open as, from the root of its volume; empty where the
// file system does not tell.
std::wstring PathOf(HANDLE handle)
{
    constexpr DWORD s_header = offsetof(FILE_NAME_INFO, FileName);
    std::unique_ptr<LONGLONG[]> buffer;
    for (DWORD size = 2048;;) {
        buffer = std::make_unique<LONGLONG[]>(size / sizeof(LONGLONG) + 1);
        if (GetFileInformationByHandleEx(handle, FileNameInfo, buffer.get(), size))
            break;
        const DWORD needed = reinterpret_cast<const FILE_NAME_INFO*>(buffer.get())->FileNameLength + s_header;
        if (GetLastError() != ERROR_MORE_DATA || needed <= size)
            return {};
        size = needed;
    }
    const auto* name = reinterpret_cast<const FILE_NAME_INFO*>(buffer.get());
    return std::wstring(name->FileName, name->FileNameLength / sizeof(WCHAR));
}

// Whether `entry`, opened as `listed` from the folder open as `folder`, is that entry
// itself: the same file with the kind it was listed with (the tree may have changed
// meanwhile), reached by its name in that folder and not through a link. Windows opens a
// link itself when asked to, which its attributes then tell; Wine opens what the link
// leads to, which its path then tells.
bool IsListed(HANDLE entry, HANDLE folder, const Listed& listed)
{
    FILE_ATTRIBUTE_TAG_INFO form = {};
    BY_HANDLE_FILE_INFORMATION info = {};
    if (!GetFileInformationByHandleEx(entry, FileAttributeTagInfo, &form, sizeof(form))
        || !GetFileInformationByHandle(entry, &info))
        return false;
    const ULONGLONG id = (ULONGLONG(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    if ((form.FileAttributes & s_kindAttributes) != (listed.attributes & s_kindAttributes)
        || ((form.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && form.ReparseTag != listed.reparseTag)
        || (listed.id != 0 && id != listed.id))
        return false;
    const std::wstring path = PathOf(entry);
    std::wstring expected = PathOf(folder);
    if (path.empty() || expected.empty())
        return true;
    if (expected.back() != L'\\')
        expected += L'\\';
    expected += listed.name;
    return CompareStringOrdinal(path.c_str(), int(path.size()), expected.c_str(), int(expected.size()), TRUE)
        == CSTR_EQUAL;
}

// Reads a folder's entries in batches through its handle.
class EntryReader
{
public:
    // The next entry other than "." and ".."; false at the end or when reading fails.
    bool next(HANDLE folder, Listed* listed)
    {
        if (m_ended)
            return false;
        if (!m_batch)
            m_batch = std::make_unique<LONGLONG[]>(s_batchUnits);
        for (;;) {
            if (!m_batchLeft) {
                if (!GetFileInformationByHandleEx(
                        folder, FileIdBothDirectoryInfo, m_batch.get(), DWORD(s_batchUnits * sizeof(LONGLONG)))) {
                    m_failed = GetLastError() != ERROR_NO_MORE_FILES;
                    m_ended = true;
                    m_batch.reset();
                    return false;
                }
                m_offset = 0;
                m_batchLeft = true;
            }
            const auto* found =
                reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(reinterpret_cast<const char*>(m_batch.get()) + m_offset);
            if (found->NextEntryOffset == 0)
                m_batchLeft = false;
            else
                m_offset += found->NextEntryOffset;
            FolderListing::Name name(found->FileName, found->FileNameLength / sizeof(WCHAR));
            if (name == L"." || name == L"..")
                continue;
            listed->name = std::move(name);
            listed->attributes = found->FileAttributes;
            listed->id = ULONGLONG(found->FileId.QuadPart);
            listed->size = found->EndOfFile.QuadPart;
            listed->modified = MsecsSinceEpoch(found->LastWriteTime);
            return true;
        }
    }

    bool failed() const { return m_failed; }

private:
    std::unique_ptr<LONGLONG[]> m_batch;
    std::size_t m_offset = 0;
    bool m_batchLeft = false;
    bool m_ended = false;
    bool m_failed = false;
};

// Removes the entry open as `entry` (with DELETE access) through its handle.
bool Dispose(HANDLE entry)
{
    // Its name goes at once, even while others have it open, and so does a read-only file.
    DispositionInfoEx posix = {s_dispositionDelete | s_dispositionPosixSemantics | s_dispositionIgnoreReadOnly};
    if (SetFileInformationByHandle(entry, s_dispositionInfoEx, &posix, sizeof(posix)))
        return true;
    // Older systems, file systems without POSIX semantics (FAT, shares) and Wine: the name
    // goes when the last handle closes, and a read-only file only without that attribute.
    FILE_DISPOSITION_INFO plain = {TRUE};
    if (SetFileInformationByHandle(entry, FileDispositionInfo, &plain, sizeof(plain)))
        return true;
    FILE_BASIC_INFO basic = {};
    if (GetLastError() != ERROR_ACCESS_DENIED
        || !GetFileInformationByHandleEx(entry, FileBasicInfo, &basic, sizeof(basic))
        || !(basic.FileAttributes & FILE_ATTRIBUTE_READONLY))
        return false;
    // The handle held shares no deletion, so the one that writes the attributes must share it.
    const ScopedHandle writer(ReOpenFile(entry, FILE_WRITE_ATTRIBUTES, s_share | FILE_SHARE_DELETE,
        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT));
    const DWORD readOnly = basic.FileAttributes;
    FILE_BASIC_INFO writable = {}; // times of zero stay as they are
    writable.FileAttributes = (readOnly & ~DWORD(FILE_ATTRIBUTE_READONLY)) ? readOnly & ~DWORD(FILE_ATTRIBUTE_READONLY)
                                                                           : FILE_ATTRIBUTE_NORMAL;
    if (!writer || !SetFileInformationByHandle(writer.get(), FileBasicInfo, &writable, sizeof(writable)))
        return false;
    if (SetFileInformationByHandle(entry, FileDispositionInfo, &plain, sizeof(plain)))
        return true;
    writable.FileAttributes = readOnly;
    SetFileInformationByHandle(writer.get(), FileBasicInfo, &writable, sizeof(writable));
    return false;
}

// The current user's security identifier, read from the process token.
struct UserSid
{
    std::unique_ptr<char[]> buffer;
    PSID sid() const { return buffer ? reinterpret_cast<TOKEN_USER*>(buffer.get())->User.Sid : nullptr; }
};

UserSid CurrentUser()
{
    UserSid user;
    ScopedHandle token;
    DWORD length = 0;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.receive()))
        return user;
    GetTokenInformation(token.get(), TokenUser, nullptr, 0, &length);
    auto buffer = std::make_unique<char[]>(length);
    if (length > 0 && GetTokenInformation(token.get(), TokenUser, buffer.get(), length, &length))
        user.buffer = std::move(buffer);
    return user;
}

// Rights that let whoever holds them add, remove or rename what is inside a folder, or
// the folder itself, or give themselves such rights.
constexpr ACCESS_MASK s_changeRights = FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY | FILE_DELETE_CHILD | DELETE | WRITE_DAC
    | WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;

// Those trusted with a folder of the user's own: the user, the system and the
// administrators (who may do anything anyway), and the owner's placeholders.
bool IsTrusted(PSID sid, PSID user, PSID owner)
{
    return (user && EqualSid(sid, user)) || (owner && EqualSid(sid, owner)) || IsWellKnownSid(sid, WinLocalSystemSid)
        || IsWellKnownSid(sid, WinBuiltinAdministratorsSid) || IsWellKnownSid(sid, WinCreatorOwnerSid)
        || IsWellKnownSid(sid, WinCreatorOwnerRightsSid);
}

// Whether an entry of `acl` grants someone untrusted a right to change the folder.
bool OthersMayChange(const ACL* acl, PSID user, PSID owner)
{
    if (!acl)
        return true; // no access list: everyone may do anything
    for (DWORD index = 0; index < acl->AceCount; ++index) {
        void* entry = nullptr;
        if (!GetAce(const_cast<ACL*>(acl), index, &entry))
            return true;
        const auto* header = static_cast<const ACE_HEADER*>(entry);
        if (header->AceFlags & INHERIT_ONLY_ACE)
            continue; // applies to what is made inside, not to the folder
        switch (header->AceType) {
        case ACCESS_ALLOWED_ACE_TYPE:
        case ACCESS_ALLOWED_CALLBACK_ACE_TYPE: {
            const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(entry);
            PSID sid = const_cast<DWORD*>(&allowed->SidStart);
            if ((allowed->Mask & s_changeRights) && !IsTrusted(sid, user, owner))
                return true;
            break;
        }
        case ACCESS_ALLOWED_COMPOUND_ACE_TYPE:
        case ACCESS_ALLOWED_OBJECT_ACE_TYPE:
        case ACCESS_ALLOWED_CALLBACK_OBJECT_ACE_TYPE:
            // Whom these grant is not read here: any change right counts as given to others.
            if (static_cast<const ACCESS_ALLOWED_ACE*>(entry)->Mask & s_changeRights)
                return true;
            break;
        default:
            break; // denials and audits grant nothing
        }
    }
    return false;
}

} // namespace

struct FolderListing::Impl
{
    // Takes `opened` as the folder if it is one.
    void open(ScopedHandle opened)
    {
        FILE_ATTRIBUTE_TAG_INFO form = {};
        BY_HANDLE_FILE_INFORMATION info = {};
        if (opened && GetFileInformationByHandleEx(opened.get(), FileAttributeTagInfo, &form, sizeof(form))
            && (form.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) && GetFileInformationByHandle(opened.get(), &info)) {
            handle = std::move(opened);
            volume = info.dwVolumeSerialNumber;
        } else {
            failed = true;
        }
    }

    // The listed entry `name`. Both walks ask about entries in the order they were listed,
    // so those listed before it are dropped; one not listed yet (the walk of the temporary
    // folders asks by name) is found by listing the folder again.
    const Listed* entry(const Name& name) const
    {
        for (auto found = listed.begin(); found != listed.end(); ++found) {
            if (found->name == name) {
                listed.erase(listed.begin(), found);
                return &listed.front();
            }
        }
        const ScopedHandle again(ReOpenFile(handle.get(), FILE_LIST_DIRECTORY | SYNCHRONIZE, s_share,
            FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT));
        EntryReader reader;
        for (Listed candidate; again && reader.next(again.get(), &candidate);) {
            if (candidate.name == name) {
                Classify(handle.get(), &candidate);
                listed.push_front(std::move(candidate));
                return &listed.front();
            }
        }
        return nullptr;
    }

    ScopedHandle handle;
    DWORD volume = 0;
    bool mountPoint = false; // opened through a mount point: another volume lies beyond it
    bool failed = false;
    EntryReader reader;
    // Listed entries not asked about yet, in the order of the listing.
    mutable std::deque<Listed> listed;
};

FolderListing::FolderListing(const boost::filesystem::path& folder) : m_impl(std::make_unique<Impl>())
{
    // The walked folder itself may be a link, which is followed here alone.
    m_impl->open(ScopedHandle(CreateFileW(Internal::ExtendedLengthPath(folder.wstring()).c_str(), s_folderAccess,
        s_share, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)));
}

FolderListing::FolderListing(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

FolderListing::FolderListing(const FolderListing& parent, const Name& name) : m_impl(std::make_unique<Impl>())
{
    const Listed* listed = parent.m_impl->handle ? parent.m_impl->entry(name) : nullptr;
    ScopedHandle folder;
    if (listed && listed->kind == EntryKind::Folder) {
        folder =
            OpenEntry(parent.m_impl->handle.get(), name, s_folderAccess, FILE_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT);
        if (folder && !IsListed(folder.get(), parent.m_impl->handle.get(), *listed))
            folder.reset();
        m_impl->mountPoint = listed->mountPoint;
    }
    m_impl->open(std::move(folder));
}

FolderListing::~FolderListing() = default;

bool FolderListing::next(Entry* entry)
{
    Impl& impl = *m_impl;
    Listed listed;
    if (impl.failed || !impl.reader.next(impl.handle.get(), &listed)) {
        impl.failed = impl.failed || impl.reader.failed();
        return false;
    }
    Classify(impl.handle.get(), &listed);
    entry->name = listed.name;
    entry->kind = listed.kind;
    entry->hidden = (listed.attributes & FILE_ATTRIBUTE_HIDDEN) != 0;
    impl.listed.push_back(std::move(listed));
    return true;
}

bool FolderListing::failed() const
{
    return m_impl->failed;
}

bool FolderListing::sameVolume(const FolderListing& other) const
{
    return m_impl->volume == other.m_impl->volume && !m_impl->mountPoint && !other.m_impl->mountPoint;
}

FolderListing::Sharing FolderListing::sharing() const
{
    const ScopedHandle folder(ReOpenFile(
        m_impl->handle.get(), READ_CONTROL, s_share, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT));
    PSID owner = nullptr;
    PACL acl = nullptr;
    PSECURITY_DESCRIPTOR rawDescriptor = nullptr;
    const DWORD read = folder
        ? GetSecurityInfo(folder.get(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
            nullptr, &acl, nullptr, &rawDescriptor)
        : ERROR_INVALID_HANDLE;
    const std::unique_ptr<void, decltype(&LocalFree)> descriptor(rawDescriptor, &LocalFree);
    const UserSid user = CurrentUser();
    if (read != ERROR_SUCCESS || !owner || !user.sid()
        || !(EqualSid(owner, user.sid()) || IsWellKnownSid(owner, WinLocalSystemSid)
            || IsWellKnownSid(owner, WinBuiltinAdministratorsSid)))
        return Sharing::OtherOwner;
    return OthersMayChange(acl, user.sid(), owner) ? Sharing::OthersMayWrite : Sharing::Private;
}

void FolderListing::suspend()
{
    // Handles are no scarce resource here, and a folder held open cannot be renamed by
    // others: the folder stays open, and nothing has to be found again on the way back.
}

bool FolderListing::resume(const FolderListing&)
{
    if (!m_impl->handle)
        m_impl->failed = true;
    return !m_impl->failed;
}

EntryKind FolderListing::kind(const Name& name) const
{
    const Listed* listed = m_impl->handle ? m_impl->entry(name) : nullptr;
    return listed ? listed->kind : EntryKind::Other;
}

bool FolderListing::fileSize(const Name& name, long long* size) const
{
    const Listed* listed = m_impl->handle ? m_impl->entry(name) : nullptr;
    if (listed && listed->kind == EntryKind::File) {
        *size = listed->size;
        return true;
    }
    if (!listed || listed->kind != EntryKind::Link)
        return false;
    // What the link leads to, opened through it.
    const ScopedHandle target =
        OpenEntry(m_impl->handle.get(), name, FILE_READ_ATTRIBUTES | SYNCHRONIZE, FILE_NON_DIRECTORY_FILE);
    FILE_STANDARD_INFO info = {};
    if (!target || !GetFileInformationByHandleEx(target.get(), FileStandardInfo, &info, sizeof(info)) || info.Directory)
        return false;
    *size = info.EndOfFile.QuadPart;
    return true;
}

bool FolderListing::modifiedTime(const Name& name, qint64* msecs) const
{
    const Listed* listed = m_impl->handle ? m_impl->entry(name) : nullptr;
    if (listed && listed->kind != EntryKind::Link) {
        *msecs = listed->modified;
        return true;
    }
    const ScopedHandle target =
        listed ? OpenEntry(m_impl->handle.get(), name, FILE_READ_ATTRIBUTES | SYNCHRONIZE, 0) : ScopedHandle();
    FILE_BASIC_INFO info = {};
    if (!target || !GetFileInformationByHandleEx(target.get(), FileBasicInfo, &info, sizeof(info)))
        return false;
    *msecs = MsecsSinceEpoch(info.LastWriteTime);
    return true;
}

void FolderListing::removeEntry(const Name& name) const
{
    const Listed* listed = m_impl->handle ? m_impl->entry(name) : nullptr;
    if (!listed || listed->kind == EntryKind::Folder)
        return;
    // A link to a folder (a junction) is a folder itself, and goes as one.
    const ULONG shape = (listed->attributes & FILE_ATTRIBUTE_DIRECTORY) ? 0 : FILE_NON_DIRECTORY_FILE;
    const ScopedHandle entry = OpenEntry(
        m_impl->handle.get(), name, DELETE | FILE_READ_ATTRIBUTES | SYNCHRONIZE, shape | FILE_OPEN_REPARSE_POINT);
    if (entry && IsListed(entry.get(), m_impl->handle.get(), *listed))
        Dispose(entry.get());
}

void FolderListing::removeFolder(const Name& name) const
{
    const Listed* listed = m_impl->handle ? m_impl->entry(name) : nullptr;
    if (!listed || listed->kind != EntryKind::Folder || listed->mountPoint)
        return;
    const ScopedHandle folder = OpenEntry(m_impl->handle.get(), name, DELETE | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
        FILE_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT);
    if (folder && IsListed(folder.get(), m_impl->handle.get(), *listed))
        Dispose(folder.get()); // refused while anything is left inside
}

void FolderListing::makePrivateFolder(const Name& name) const
{
    // An access list of its own, inherited by what is made inside: the user and the system.
    const UserSid user = CurrentUser();
    wchar_t* userText = nullptr;
    if (!m_impl->handle || !user.sid() || !ConvertSidToStringSidW(user.sid(), &userText))
        return;
    const std::wstring rules = L"D:P(A;OICI;FA;;;" + std::wstring(userText) + L")(A;OICI;FA;;;SY)";
    LocalFree(userText);
    PSECURITY_DESCRIPTOR rawDescriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(rules.c_str(), SDDL_REVISION_1, &rawDescriptor, nullptr))
        return;
    const std::unique_ptr<void, decltype(&LocalFree)> descriptor(rawDescriptor, &LocalFree);
    OpenEntry(m_impl->handle.get(), name, FILE_LIST_DIRECTORY | SYNCHRONIZE, FILE_DIRECTORY_FILE, FILE_CREATE,
        descriptor.get());
}

OpenedPath OpenPath(const boost::filesystem::path& path)
{
    // The path itself first, a reparse point included, to tell a link from what it leads to.
    OpenedPath opened;
    const std::wstring native = Internal::ExtendedLengthPath(path.wstring());
    ScopedHandle own(CreateFileW(native.c_str(), FILE_READ_ATTRIBUTES | SYNCHRONIZE, s_share, nullptr, OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    FILE_ATTRIBUTE_TAG_INFO form = {};
    if (!own || !GetFileInformationByHandleEx(own.get(), FileAttributeTagInfo, &form, sizeof(form)))
        return opened;
    const bool link =
        (form.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && IsReparseTagNameSurrogate(form.ReparseTag);
    if (link) {
        // A link counts what it leads to only when that is a file.
        own = ScopedHandle(CreateFileW(native.c_str(), FILE_READ_ATTRIBUTES | SYNCHRONIZE, s_share, nullptr,
            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        if (!own || !GetFileInformationByHandleEx(own.get(), FileAttributeTagInfo, &form, sizeof(form))
            || (form.FileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            opened.kind = EntryKind::Link;
            return opened;
        }
    }
    if (!(form.FileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        // The logical size, which a cloud placeholder tells without being fetched.
        FILE_STANDARD_INFO info = {};
        if (GetFileInformationByHandleEx(own.get(), FileStandardInfo, &info, sizeof(info))) {
            opened.kind = EntryKind::File;
            opened.fileSize = info.EndOfFile.QuadPart;
        }
        return opened;
    }
    // The folder that was looked at, opened again for listing.
    auto impl = std::make_unique<FolderListing::Impl>();
    impl->open(ScopedHandle(
        ReOpenFile(own.get(), s_folderAccess, s_share, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT)));
    opened.kind = EntryKind::Folder;
    opened.folder.reset(new FolderListing(std::move(impl)));
    return opened;
}

} // namespace Zelvan::Util::Backend
