// The file manager over the session bus (inside a Flatpak sandbox the OpenURI portal),
// access(2) and statvfs(3).
#include "Util/Platforms/FileUtilsBackend_p.h"

#include "Util/Platforms/linux/Portal_p.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QDesktopServices>
#include <QFile>
#include <QStringList>
#include <QUrl>

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace fs = boost::filesystem;

namespace Zelvan::Util::Backend {

namespace {

const QString s_fileManagerService = QStringLiteral("org.freedesktop.FileManager1");
const QString s_fileManagerPath = QStringLiteral("/org/freedesktop/FileManager1");
const QString s_fileManagerInterface = QStringLiteral("org.freedesktop.FileManager1");
// A file manager answers at once; one that is not on the bus is reported by the bus at once.
constexpr int s_fileManagerTimeoutMs = 3000;

bool Exists(const std::string& native, bool folder)
{
    struct stat info;
    if (folder)
        return ::stat(native.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    return ::lstat(native.c_str(), &info) == 0;
}

// The absolute path of what `path` names, as bytes (names need not be valid UTF-8); empty if
// nothing is there. A path that does not exist as written is read again with its back
// slashes as separators, the way a path written for Windows means it.
std::string Resolve(const ioPath& path, bool folder)
{
    std::string native = path.utf8string();
    if (native.empty())
        return {};
    if (!Exists(native, folder)) {
        std::replace(native.begin(), native.end(), '\\', '/');
        if (!Exists(native, folder))
            return {};
    }
    if (native.front() != '/') {
        boost::system::error_code error;
        native = (fs::current_path(error) / native).string();
    }
    return fs::path(native).lexically_normal().string();
}

QString FileUri(const std::string& absolutePath)
{
    return QString::fromLatin1("file://" + QByteArray::fromStdString(absolutePath).toPercentEncoding("/"));
}

RevealOutcome CallFileManager(const QString& member, const QStringList& uris)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(s_fileManagerService, s_fileManagerPath, s_fileManagerInterface, member);
    // The second argument is the startup notification id; there is none to hand on.
    call.setArguments({uris, QString()});
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, s_fileManagerTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return RevealOutcome::Shown;
    return IsUnserved(reply) ? RevealOutcome::Unavailable : RevealOutcome::Refused;
}

// Inside a Flatpak sandbox paths mean nothing to the host: the OpenURI portal is handed
// a descriptor of the file instead (O_PATH: it needs no right to read).
RevealOutcome CallOpenUriPortal(const QString& method, const std::string& absolutePath)
{
    const int fd = ::open(absolutePath.c_str(), O_PATH | O_CLOEXEC);
    if (fd < 0)
        return RevealOutcome::Refused;
    QDBusUnixFileDescriptor descriptor;
    descriptor.giveFileDescriptor(fd);
    const Portal::Answer answer = Portal::Ask(
        QStringLiteral("org.freedesktop.portal.OpenURI"), method, {QString(), QVariant::fromValue(descriptor)}, {});
    switch (answer.outcome) {
    case Portal::Outcome::Granted:
        return RevealOutcome::Shown;
    case Portal::Outcome::Unavailable:
        return RevealOutcome::Unavailable;
    case Portal::Outcome::Cancelled:
    case Portal::Outcome::Refused:
        break;
    }
    return RevealOutcome::Refused;
}

} // namespace

RevealOutcome ShowItems(const ioPath& folder, const std::vector<ioPath>& items)
{
    if (Resolve(folder, true).empty())
        return RevealOutcome::Refused;
    QStringList uris;
    std::string first;
    for (const ioPath& item : items) {
        const std::string resolved = Resolve(item, false);
        if (resolved.empty())
            return RevealOutcome::Refused;
        uris.append(FileUri(resolved));
        if (first.empty())
            first = resolved;
    }
    // The portal shows the folder of one file, with it selected: the first.
    if (InFlatpakSandbox())
        return CallOpenUriPortal(QStringLiteral("OpenDirectory"), first);
    return CallFileManager(QStringLiteral("ShowItems"), uris);
}

bool ShowFolder(const ioPath& folder)
{
    const std::string resolved = Resolve(folder, true);
    if (resolved.empty())
        return false;
    const QString uri = FileUri(resolved);
    const RevealOutcome outcome = InFlatpakSandbox() ? CallOpenUriPortal(QStringLiteral("OpenFile"), resolved)
                                                     : CallFileManager(QStringLiteral("ShowFolders"), {uri});
    switch (outcome) {
    case RevealOutcome::Shown:
        return true;
    case RevealOutcome::Refused:
        return false;
    case RevealOutcome::Unavailable:
        break;
    }
    // No file manager on the bus: whatever the desktop opens folders with.
    return QDesktopServices::openUrl(QUrl(uri));
}

ioPath FolderOf(const ioPath& file)
{
    // A path written with back slashes only has no parent as written.
    const std::string resolved = Resolve(file, false);
    return resolved.empty() ? file.parent_path() : ioPath(fs::path(resolved).parent_path().c_str());
}

bool HasAccess(const QString& folder, FolderAccess access)
{
    // Effective ids, as the kernel checks them when the file is really created or read.
    const int mode = access == FolderAccess::CreateFiles ? W_OK | X_OK : R_OK | X_OK;
    return faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), mode, AT_EACCESS) == 0;
}

long long AvailableDiskSpace(const ioPath& folder, SystemFailure* failure)
{
    struct statvfs info;
    if (statvfs(folder.utf8string().c_str(), &info) != 0) {
        *failure = ZQTUTIL_SYSTEM_FAILURE(static_cast<unsigned long>(errno));
        return -1;
    }
    // f_bavail leaves out the blocks reserved for the superuser, as quotas do on Windows.
    return static_cast<long long>(static_cast<unsigned long long>(info.f_bavail) * info.f_frsize);
}

} // namespace Zelvan::Util::Backend
