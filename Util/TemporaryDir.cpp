#include "Util/TemporaryDir.h"

#include "Util/Platforms/TemporaryDirBackend.h"

#include <Util/Conversions.h>
#include <Util/Failure.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <mutex>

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

// Makes each missing level of the base folder and checks it before going into it, so that
// nothing is made, emptied or used behind a level that is not ours. Returns why the base
// folder cannot be used, or an empty text.
QString MakeLevels(const BaseFolder& base)
{
    QDir().mkpath(QDir::tempPath());
    for (const QString& level : base.levels) {
        Backend::CreateFolder(level);
        switch (Backend::CheckFolderTrust(level)) {
        case Backend::FolderTrust::Trusted:
            break;
        case Backend::FolderTrust::SymbolicLink:
            return QCoreApplication::translate(
                "Zelvan::Util::TemporaryDir", "%1 is a symbolic link, so temporary folders are not made under it")
                .arg(QDir::toNativeSeparators(level));
        case Backend::FolderTrust::OtherOwner:
            return QCoreApplication::translate(
                "Zelvan::Util::TemporaryDir", "%1 belongs to another user, so temporary folders are not made under it")
                .arg(QDir::toNativeSeparators(level));
        }
    }
    return {};
}

// Everything directly inside the folder but hidden entries; links are removed, not followed.
void Empty(const QString& folder)
{
    QDirIterator entries(folder, QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        const QString entry = entries.next();
        const QFileInfo info = entries.fileInfo();
        if (info.isDir() && !info.isSymLink())
            QDir(entry).removeRecursively();
        else
            QFile::remove(entry);
    }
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

    const bool existed = QDir(base.path).exists();
    s_refusal = MakeLevels(base);
    if (existed && s_refusal.isEmpty())
        Empty(base.path);
    return s_refusal;
}

} // namespace

TemporaryDir::TemporaryDir()
{
    const QString name = QCoreApplication::applicationName();
    const QString version = QCoreApplication::applicationVersion();
    {
        NamesChoice& names = Names();
        const std::lock_guard<std::mutex> lock(names.mutex);
        if (name.isEmpty() || version.isEmpty()) {
            m_dir = std::make_unique<QTemporaryDir>();
            names.createdWithoutNames = true;
            return;
        }
        if (names.createdWithoutNames)
            ZQTUTIL_THROW_LOGIC_ERROR(
                "Using TemporaryDir before and after applicationName and applicationVersion are set");
    }
    const BaseFolder& base = ChosenBaseFolder(name, version);
    m_refusal = PrepareOnce(base);
    if (m_refusal.isEmpty())
        m_dir = std::make_unique<QTemporaryDir>(base.path + QStringLiteral("/XXXXXX"));
}

TemporaryDir::~TemporaryDir() = default;

bool TemporaryDir::isValid() const
{
    return m_dir && m_dir->isValid();
}

QString TemporaryDir::path() const
{
    return m_dir ? m_dir->path() : QString();
}

QString TemporaryDir::filePath(const QString& fileName) const
{
    return m_dir ? m_dir->filePath(fileName) : QString();
}

QString TemporaryDir::errorString() const
{
    return m_dir ? m_dir->errorString() : m_refusal;
}

bool TemporaryDir::autoRemove() const
{
    return m_dir ? m_dir->autoRemove() : true;
}

void TemporaryDir::setAutoRemove(bool autoRemove)
{
    if (m_dir)
        m_dir->setAutoRemove(autoRemove);
}

bool TemporaryDir::remove()
{
    return m_dir && m_dir->remove();
}

} // namespace Zelvan::Util
