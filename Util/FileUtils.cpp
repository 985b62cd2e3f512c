#include "Util/FileUtils.h"

#include "Util/FolderWalk_p.h"
#include "Util/Platforms/FileUtilsBackend_p.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QTemporaryFile>

#include <boost/filesystem/path.hpp>

#include <glog/logging.h>

#include <iterator>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace fs = boost::filesystem;

namespace Zelvan::Util {

namespace {

// The refusals' texts for the user, by PathValidationState.
const char* const s_validationMessages[] = {
    nullptr,
    QT_TRANSLATE_NOOP("QObject", "Destination folder path cannot be empty"),
    QT_TRANSLATE_NOOP("QObject", "Destination folder path must be absolute"),
    QT_TRANSLATE_NOOP("QObject", "Can't access the specified destination folder"),
    QT_TRANSLATE_NOOP("QObject", "Last letter in folder name mustn't be space"),
    QT_TRANSLATE_NOOP("QObject", "The specified destination is not available"),
};

// Makes the folders that `path` lacks, following the path the way the system follows it:
// from the deepest part of its text that exists, each further name is made or entered in
// turn, "." and empty names are skipped, and ".." leads up from the folder reached so far
// (a link on the way has been followed to its target by then). True if the whole path could
// be made. `created` receives the folders made here, and only those (never one that was
// there before), outermost first, each by a path without links, dots or doubled separators.
bool MakeMissingFolders(const QString& path, QStringList* created)
{
    const QString text = QDir::fromNativeSeparators(path);
    QString existing = text;
    while (!QFileInfo::exists(existing)) {
        const int separator = existing.lastIndexOf(QLatin1Char('/'));
        // A root keeps its separator ("/", "C:/"); a missing root ends the search. Only a
        // drive's root ends in ":/": elsewhere a name may end in a colon.
        const bool driveRoot = separator == 2 && existing.at(1) == QLatin1Char(':');
        const int kept = separator == 0 || driveRoot ? separator + 1 : separator;
        if (separator < 0 || kept >= existing.size() || QFileInfo(existing).isRoot())
            return false;
        existing.truncate(kept);
    }
    const QFileInfo start(existing);
    QString current = start.isDir() ? start.canonicalFilePath() : QString();
    if (current.isEmpty())
        return false;
    for (const QString& name : text.mid(existing.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (name == QLatin1String("."))
            continue;
        if (name == QLatin1String("..")) {
            current = QFileInfo(current).path();
            continue;
        }
        const QString next = current.endsWith(QLatin1Char('/')) ? current + name : current + QLatin1Char('/') + name;
        if (!QFileInfo::exists(next) && QDir().mkdir(next)) {
            created->append(next);
            current = next;
            continue;
        }
        // There before, or made by someone else meanwhile: entered, never removed.
        const QFileInfo found(next);
        current = found.isDir() ? found.canonicalFilePath() : QString();
        if (current.isEmpty())
            return false;
    }
    return true;
}

std::string Utf8(const fs::path& path)
{
    // Native paths are wide on Windows, where string() need not yield UTF-8, hence the way through
    // ioPath. This is no template, so both branches must compile on every platform.
    if constexpr (std::is_same_v<fs::path::string_type, std::wstring>)
        return ioPath(path.wstring()).utf8string();
    else
        return path.string();
}

// TreeSize also receives this as its callback, so an entry inside a tree is logged in the same
// form as the measured path itself.
void LogSizeFailure(const fs::path& path)
{
    LOG(ERROR) << "Erorr get size for: " << Utf8(path);
}

// "C:folder" names a folder inside the current folder of drive C: (Qt takes it for neither
// relative nor absolute). Elsewhere such a path is relative anyway.
bool IsDriveRelative(const QString& path)
{
    // True for "C:" and "C:movies", false for "C:/movies" and "C:\movies".
    return path.size() >= 2 && path.at(0).isLetter() && path.at(1) == QLatin1Char(':')
        && (path.size() == 2 || (path.at(2) != QLatin1Char('/') && path.at(2) != QLatin1Char('\\')));
}

} // namespace

Zelvan::PathValidationState IsThisPathValid(const QString& path)
{
    if (path.isEmpty())
        return PathValidationState::Empty;
    if (QDir(path).isRelative() || IsDriveRelative(path))
        return PathValidationState::NotAbsolute;
    if (QDir().exists(path)) {
        const bool writable = QFileInfo(path).permissions().testFlag(QFile::WriteUser) && CanCreateFileIn(path);
        return writable ? PathValidationState::Valid : PathValidationState::NotAccessible;
    }
    if (path.contains(QLatin1String(" /")) || path.contains(QLatin1String(" \\")) || path.endsWith(' '))
        return PathValidationState::SpaceAtNameEnd;

    QStringList created;
    const bool available = MakeMissingFolders(path, &created);
    for (auto folder = created.crbegin(); folder != created.crend(); ++folder)
        QDir().rmdir(*folder);
    return available ? PathValidationState::Valid : PathValidationState::NotAvailable;
}

bool IsThisPathValid(const QString& path, QString* message)
{
    const int state = static_cast<int>(IsThisPathValid(path));
    if (state == static_cast<int>(PathValidationState::Valid))
        return true;
    // The state is the index into s_validationMessages, so a new PathValidationState needs its
    // text at the same position. A state outside the table still returns false but leaves
    // `*message` as it was.
    if (message && state > 0 && state < int(std::size(s_validationMessages)))
        *message = QObject::tr(s_validationMessages[state]).trimmed();
    return false;
}

long long GetPathSize(const Zelvan::ioPath& path)
{
    const fs::path native = Internal::NativePath(path);
    Backend::OpenedPath opened = Backend::OpenPath(native);
    switch (opened.kind) {
    case Backend::EntryKind::File:
        return opened.fileSize;
    case Backend::EntryKind::Folder:
        return Internal::TreeSize(std::move(opened.folder), native, LogSizeFailure);
    case Backend::EntryKind::Link:
    case Backend::EntryKind::Other:
        break;
    }
    LogSizeFailure(native);
    return 0;
}

void RemoveDir(const QString& path, int days, bool removeSelf)
{
    const qint64 threshold = QDateTime::currentDateTime().addDays(-qint64(days)).toMSecsSinceEpoch();
    // A path that names no folder opens none, and nothing is pruned.
    const fs::path native = Internal::NativePath(path);
    Internal::PruneRules rules;
    rules.keepModifiedAfter = threshold;
    Internal::PruneTree(std::make_unique<Backend::FolderListing>(native), native, rules,
        [](const fs::path& mountPoint) { LOG(ERROR) << "Mount point is not entered: " << Utf8(mountPoint); });
    if (removeSelf)
        QDir().rmdir(path);
}

bool RemoveFile(Zelvan::ioPath path)
{
    try {
        return path.remove();
    } catch (...) {
        return false;
    }
}

bool TryCreateTmpFile(const QString& folder)
{
    // The closing separator puts the generated name inside the folder; without it the file would
    // be created next to the folder. The destructor deletes the file.
    QTemporaryFile file(QDir(folder).absolutePath() + QDir::separator());
    return file.open();
}

QString GetStandardPath(QStandardPaths::StandardLocation location)
{
    // The documents folders come last, so they count only when `location` has no non-empty entry;
    // the home folder remains if both lists yield nothing.
    const QStringList candidates = QStandardPaths::standardLocations(location)
        + QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation);
    QString chosen = QDir::homePath();
    for (const QString& candidate : candidates) {
        if (!candidate.isEmpty()) {
            chosen = candidate;
            break;
        }
    }
    const QFileInfo info(chosen);
    if (info.isSymLink())
        chosen = info.symLinkTarget();
    return QDir::toNativeSeparators(chosen);
}

QString GetZelvanLibraryPath(QString name)
{
    return GetStandardPath(QStandardPaths::MoviesLocation) + QDir::separator() + name;
}

bool ExploreFile(const Zelvan::ioPath& folder, const std::vector<Zelvan::ioPath>& items)
{
    ioPath preferredFolder(folder);
    preferredFolder.make_preferred();
    if (!items.empty()) {
        // Stays Unavailable if collecting the items throws, which leads to the folder-only
        // fallback below.
        auto outcome = Backend::RevealOutcome::Unavailable;
        try {
            std::vector<ioPath> preferredItems(items);
            for (ioPath& item : preferredItems)
                item.make_preferred();
            outcome = Backend::ShowItems(preferredFolder, preferredItems);
        } catch (...) {
            // Out of memory while collecting the items, say: the folder alone is still shown.
        }
        // Any other outcome is final: a refusal returns false here, without opening the folder
        // alone.
        if (outcome != Backend::RevealOutcome::Unavailable)
            return outcome == Backend::RevealOutcome::Shown;
    }
    return Backend::ShowFolder(preferredFolder);
}

bool ExploreFile(const Zelvan::ioPath& file)
{
    return ExploreFile(Backend::FolderOf(file), {file});
}

bool ExploreSingleFile(const QString& file)
{
    return ExploreFile(ioPath(file.toUtf8().constData()));
}

bool CanCreateFileIn(const QString& folder)
{
    // The rights are asked first, so no probe file is attempted where they already forbid it.
    return Backend::HasAccess(folder, Backend::FolderAccess::CreateFiles) && TryCreateTmpFile(folder);
}

bool CanReadFileIn(const QString& folder)
{
    return Backend::HasAccess(folder, Backend::FolderAccess::ReadFiles);
}

long long GetAvailableDiskSpace(const Zelvan::ioPath& path)
{
    // A file is measured through its folder; a file without an existing folder through an
    // empty path, which the system answers as it sees fit.
    ioPath folder;
    if (path.is_directory()) {
        folder = path;
    } else {
        ioPath parent = path.parent_path();
        parent.make_preferred();
        if (parent.is_directory())
            folder = parent;
    }
    Backend::SystemFailure failure;
    const long long available = Backend::AvailableDiskSpace(folder, &failure);
    // Zero is a valid answer, a volume without room for this user; only a negative value means
    // failure.
    if (available >= 0)
        return available;
    // LOG(ERROR) would record this line, so the message is built by hand with the file and line
    // the backend stored in `failure`.
    google::LogMessage(failure.file, failure.line, google::GLOG_ERROR).stream()
        << "Error GetAvailableDiskSpace for mountpoint: '" << path.utf8string() << "' 0x" << std::hex << failure.code;
    return -1;
}

} // namespace Zelvan::Util
