#include "Util/TemporaryDir.h"

#include "Util/FolderWalk_p.h"
#include "Util/Platforms/TemporaryDirBackend_p.h"

#include <Util/Conversions.h>
#include <Util/Failure.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <limits>
#include <memory>
#include <mutex>
#include <set>

namespace Zelvan::Util {

namespace {

// Whether a folder was made before the application had both names: from then on the base
// folder can no longer be chosen consistently.
struct NamesChoice
{
    std::mutex mutex;
    bool createdWithoutNames = false;
};

NamesChoice& Names()
{
    static NamesChoice s_names;
    return s_names;
}

struct BaseFolder
{
    QString path;
    // The levels below the temporary folder, outermost first, the base folder last.
    QStringList levels;
};

BaseFolder MakeBaseFolder(const QString& name, const QString& version)
{
    const QString temp = QDir::tempPath();
    const QString relative = QStringLiteral("%1/%2/%3")
                                 .arg(name, QString::number(VersionFromString(version, ".").majorNumber),
                                     QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
    BaseFolder base;
    base.path = QStringLiteral("%1/%2").arg(temp, relative);
    QString level = temp;
    for (const QString& part : relative.split('/', Qt::SkipEmptyParts)) {
        level += '/' + part;
        base.levels.append(level);
    }
    return base;
}

// Chosen by the first construction that has both names, for the rest of the process.
const BaseFolder& ChosenBaseFolder(const QString& name, const QString& version)
{
    static const BaseFolder s_base = MakeBaseFolder(name, version);
    return s_base;
}

QString Refusal(const char* reason, const QString& level)
{
    return QCoreApplication::translate("Zelvan::Util::TemporaryDir", reason).arg(QDir::toNativeSeparators(level));
}

// Makes each missing level of the base folder and checks it before going into it, each
// opened from the one before without following links, so that nothing is made, emptied
// or used behind a level that another user could change. Returns why the base folder
// cannot be used, or an empty text; `folder` receives the base folder, unless something
// that is no folder stands in the way (then the folder cannot be made, which Qt reports).
QString OpenLevels(const BaseFolder& base, std::unique_ptr<Backend::FolderListing>* folder)
{
    QDir().mkpath(QDir::tempPath());
    auto current = std::make_unique<Backend::FolderListing>(Internal::NativePath(QDir::tempPath()));
    for (const QString& level : base.levels) {
        const Backend::FolderListing::Name name = Internal::NativePath(QFileInfo(level).fileName()).native();
        current->makePrivateFolder(name);
        if (current->kind(name) == Backend::EntryKind::Link)
            return Refusal(QT_TRANSLATE_NOOP("Zelvan::Util::TemporaryDir",
                               "%1 is a symbolic link, so temporary folders are not made under it"),
                level);
        auto next = std::make_unique<Backend::FolderListing>(*current, name);
        if (next->failed())
            return {};
        switch (next->sharing()) {
        case Backend::FolderListing::Sharing::Private:
            break;
        case Backend::FolderListing::Sharing::OtherOwner:
            return Refusal(QT_TRANSLATE_NOOP("Zelvan::Util::TemporaryDir",
                               "%1 belongs to another user, so temporary folders are not made under it"),
                level);
        case Backend::FolderListing::Sharing::OthersMayWrite:
            // Others could swap what is inside for links into the user's own files.
            return Refusal(QT_TRANSLATE_NOOP("Zelvan::Util::TemporaryDir",
                               "%1 can be changed by other users, so temporary folders are not made under it"),
                level);
        }
        current = std::move(next);
    }
    *folder = std::move(current);
    return {};
}

// The folders in `base` that no living process holds: those of earlier runs. Looked for
// under the base folder's exclusive lock, so that every folder made before is held by now.
std::set<Backend::FolderListing::Name> UnheldFolders(const boost::filesystem::path& base)
{
    const Backend::BaseFolderLockHandle lock = Backend::LockBaseFolder(base, Backend::LockMode::Exclusive);
    std::set<Backend::FolderListing::Name> unheld;
    Backend::FolderListing listing(base);
    for (Backend::FolderListing::Entry entry; listing.next(&entry);) {
        if (entry.kind == Backend::EntryKind::Folder && !entry.hidden && !Backend::IsHeld(base / entry.name))
            unheld.insert(std::move(entry.name));
    }
    return unheld;
}

// Creates or empties the base folder, once per process; returns why it cannot be used, or
// an empty text.
QString PrepareOnce(const BaseFolder& base)
{
    static std::mutex s_mutex;
    static bool s_prepared = false;
    static QString s_refusal;
    const std::lock_guard<std::mutex> lock(s_mutex);
    if (s_prepared)
        return s_refusal;
    s_prepared = true;

    std::unique_ptr<Backend::FolderListing> folder;
    s_refusal = OpenLevels(base, &folder);
    if (folder) {
        // Everything but hidden entries and the folders of living processes, through the
        // folder opened above. A folder made after the look is held, and was not found.
        const boost::filesystem::path basePath = Internal::NativePath(base.path);
        const std::set<Backend::FolderListing::Name> unheld = UnheldFolders(basePath);
        Internal::PruneRules rules;
        rules.keepModifiedAfter = std::numeric_limits<qint64>::max();
        rules.keepInRoot = [&unheld](const Backend::FolderListing::Entry& entry) {
            return entry.hidden || (entry.kind == Backend::EntryKind::Folder && unheld.count(entry.name) == 0);
        };
        Internal::PruneTree(std::move(folder), basePath, rules, [](const auto&) {});
    }
    return s_refusal;
}

} // namespace

struct TemporaryDir::Folder
{
    explicit Folder(const QString& templatePath) : dir(templatePath) {}
    Folder() = default;
    // A held folder cannot be removed on Windows: the hold is given back first.
    ~Folder() { hold.reset(); }

    QTemporaryDir dir;
    Backend::FolderHoldHandle hold;
};

TemporaryDir::TemporaryDir()
{
    const QString name = QCoreApplication::applicationName();
    const QString version = QCoreApplication::applicationVersion();
    {
        NamesChoice& names = Names();
        const std::lock_guard<std::mutex> lock(names.mutex);
        if (name.isEmpty() || version.isEmpty()) {
            m_folder = new Folder();
            names.createdWithoutNames = true;
            return;
        }
        if (names.createdWithoutNames)
            ZQTUTIL_THROW_LOGIC_ERROR(
                "Using TemporaryDir before and after applicationName and applicationVersion are set");
    }
    const BaseFolder& base = ChosenBaseFolder(name, version);
    m_refusal = PrepareOnce(base);
    if (!m_refusal.isEmpty())
        return;
    // Made and held before another process's start can look for folders nobody holds.
    const Backend::BaseFolderLockHandle lock =
        Backend::LockBaseFolder(Internal::NativePath(base.path), Backend::LockMode::Shared);
    m_folder = new Folder(base.path + QStringLiteral("/XXXXXX"));
    if (m_folder->dir.isValid())
        m_folder->hold = Backend::HoldFolder(Internal::NativePath(m_folder->dir.path()));
}

TemporaryDir::~TemporaryDir()
{
    delete m_folder;
}

bool TemporaryDir::isValid() const
{
    return m_folder && m_folder->dir.isValid();
}

QString TemporaryDir::path() const
{
    return m_folder ? m_folder->dir.path() : QString();
}

QString TemporaryDir::filePath(const QString& fileName) const
{
    return m_folder ? m_folder->dir.filePath(fileName) : QString();
}

QString TemporaryDir::errorString() const
{
    return m_folder ? m_folder->dir.errorString() : m_refusal;
}

bool TemporaryDir::autoRemove() const
{
    return m_folder ? m_folder->dir.autoRemove() : true;
}

void TemporaryDir::setAutoRemove(bool autoRemove)
{
    if (m_folder)
        m_folder->dir.setAutoRemove(autoRemove);
}

bool TemporaryDir::remove()
{
    if (!m_folder)
        return false;
    m_folder->hold.reset();
    return m_folder->dir.remove();
}

} // namespace Zelvan::Util
