// Folders opened as handles that never follow a reparse point (junction, mounted folder,
// symbolic link) below the folder walked, listed through GetFileInformationByHandleEx;
// their entries looked at and removed by path, the way QFile and QFileInfo do it.
#include "Util/Platforms/FolderWalkBackend_p.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <windows.h>

#include <boost/filesystem/operations.hpp>

#include <memory>
#include <string>
#include <utility>

namespace fs = boost::filesystem;

namespace Zelvan::Util::Backend {

namespace {

EntryKind KindOfAttributes(DWORD attributes)
{
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return EntryKind::Link;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return EntryKind::Folder;
    return EntryKind::File;
}

// Room for a batch of listed entries; LONGLONG keeps the records aligned.
constexpr std::size_t s_batchUnits = 8192;

} // namespace

struct FolderListing::Impl
{
    Impl(fs::path path, bool followReparsePoint) : folder(std::move(path)) { open(followReparsePoint); }
    ~Impl() { release(); }

    // Opens the folder; a reparse point counts as no folder unless it is followed.
    bool open(bool followReparsePoint)
    {
        const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (followReparsePoint ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
        handle = CreateFileW(folder.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, flags, nullptr);
        BY_HANDLE_FILE_INFORMATION info{};
        const bool isFolder = handle != INVALID_HANDLE_VALUE && GetFileInformationByHandle(handle, &info)
            && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            && (followReparsePoint || !(info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT));
        if (!isFolder) {
            release();
            failed = true;
            return false;
        }
        volume = info.dwVolumeSerialNumber;
        index = (ULONGLONG(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
        return true;
    }

    void release()
    {
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
        handle = INVALID_HANDLE_VALUE;
    }

    // The entry as Qt takes it: removal and times go the way QFile and QFileInfo do them.
    QString entryPath(const Name& name) const { return QString::fromStdWString((folder / name).wstring()); }

    fs::path folder;
    HANDLE handle = INVALID_HANDLE_VALUE;
    DWORD volume = 0;
    ULONGLONG index = 0;
    std::unique_ptr<LONGLONG[]> batch;
    std::size_t offset = 0;
    bool batchLeft = false;
    bool failed = false;
    bool ended = false;
};

FolderListing::FolderListing(const fs::path& folder) : m_impl(std::make_unique<Impl>(folder, true)) {}

FolderListing::FolderListing(const FolderListing& parent, const Name& name)
    : m_impl(std::make_unique<Impl>(parent.m_impl->folder / name, false))
{}

FolderListing::~FolderListing() = default;

bool FolderListing::next(Entry* entry)
{
    Impl& impl = *m_impl;
    if (impl.failed || impl.ended)
        return false;
    if (!impl.batch)
        impl.batch = std::make_unique<LONGLONG[]>(s_batchUnits);
    for (;;) {
        if (!impl.batchLeft) {
            if (!GetFileInformationByHandleEx(
                    impl.handle, FileIdBothDirectoryInfo, impl.batch.get(), DWORD(s_batchUnits * sizeof(LONGLONG)))) {
                impl.failed = GetLastError() != ERROR_NO_MORE_FILES;
                impl.ended = true;
                return false;
            }
            impl.offset = 0;
            impl.batchLeft = true;
        }
        const auto* found = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(
            reinterpret_cast<const char*>(impl.batch.get()) + impl.offset);
        if (found->NextEntryOffset == 0)
            impl.batchLeft = false;
        else
            impl.offset += found->NextEntryOffset;
        const std::wstring name(found->FileName, found->FileNameLength / sizeof(WCHAR));
        if (name == L"." || name == L"..")
            continue;
        entry->name = name;
        entry->kind = KindOfAttributes(found->FileAttributes);
        entry->hidden = (found->FileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0;
        return true;
    }
}

bool FolderListing::failed() const
{
    return m_impl->failed;
}

bool FolderListing::sameVolume(const FolderListing& other) const
{
    return m_impl->volume == other.m_impl->volume;
}

FolderListing::Sharing FolderListing::sharing() const
{
    // The user's temporary folder and what is made in it belong to the user alone.
    return Sharing::Private;
}

void FolderListing::suspend()
{
    m_impl->release();
    m_impl->ended = true;
}

bool FolderListing::resume(const FolderListing&)
{
    Impl& impl = *m_impl;
    if (impl.handle != INVALID_HANDLE_VALUE)
        return true;
    const DWORD volume = impl.volume;
    const ULONGLONG index = impl.index;
    if (!impl.open(false) || impl.volume != volume || impl.index != index) {
        impl.release();
        impl.failed = true;
        return false;
    }
    return true;
}

EntryKind FolderListing::kind(const Name& name) const
{
    const DWORD attributes = GetFileAttributesW((m_impl->folder / name).c_str());
    return attributes == INVALID_FILE_ATTRIBUTES ? EntryKind::Other : KindOfAttributes(attributes);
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

void FolderListing::makePrivateFolder(const Name& name) const
{
    CreateDirectoryW((m_impl->folder / name).c_str(), nullptr);
}

} // namespace Zelvan::Util::Backend
