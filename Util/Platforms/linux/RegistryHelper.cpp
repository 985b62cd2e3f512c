#include "Util/Platforms/RegistryHelperBackend_p.h"

#include "Util/Platforms/linux/SettingsFileText_p.h"

#include <QStandardPaths>

namespace Zelvan::Util::Backend {

namespace {

// The settings file and group a key path names: "SOFTWARE\\Org\\App\\Group\\Sub" is
// group "Group/Sub" of organisation Org's application App, "SOFTWARE\\Org" the
// organisation's own file.
struct StoreKey
{
    QString organization;
    QString application;
    QString group;
};

std::optional<StoreKey> storeKey(const QString& path)
{
    const QStringList parts = path.split('\\', Qt::SkipEmptyParts);
    if (parts.size() < 2 || parts.first().compare(QLatin1String("SOFTWARE"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    return StoreKey{parts.at(1), parts.value(2), parts.mid(3).join('/')};
}

// The files QSettings reads for the organisation and application, most important first:
// for the current user the one it writes (not the organisation-wide file, which the
// registry would call another key), for the local machine the one in each XDG_CONFIG_DIRS
// entry, which QSettings reads as the system scope.
QStringList storeFiles(RegistryRoot root, const StoreKey& key)
{
    QStringList folders = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    if (folders.isEmpty())
        return {};
    if (root == RegistryRoot::CurrentUser)
        folders = QStringList(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    else
        folders.removeFirst(); // the current user's folder
    const QString file = key.application.isEmpty() ? key.organization + QStringLiteral(".conf")
                                                   : key.organization + '/' + key.application + QStringLiteral(".conf");
    QStringList files;
    for (const QString& folder : folders)
        files << folder + '/' + file;
    return files;
}

} // namespace

// The store has no 32-bit and 64-bit views: every view reads the same files.
std::optional<QString> ReadRegistryText(const RegistryLocation& location, const QString& name)
{
    const std::optional<StoreKey> key = storeKey(location.path);
    if (!key)
        return std::nullopt;
    // As QSettings takes a key: no empty group between the slashes.
    const QString valueKey = (key->group + '/' + name).split('/', Qt::SkipEmptyParts).join('/');
    if (name.isEmpty() || valueKey.isEmpty())
        return std::nullopt;
    for (const QString& path : storeFiles(location.root, *key)) {
        const std::optional<QByteArray> contents = Internal::ReadSettingsFile(path);
        if (!contents)
            continue;
        // The most important folder that has the value as a text decides for the location.
        std::optional<QString> text = Internal::StoredSettingsText(*contents, valueKey);
        if (!text)
            continue;
        const int nul = text->indexOf(QChar(0));
        if (nul >= 0)
            text->truncate(nul);
        if (text->size() > MaxRegistryTextLength)
            return std::nullopt;
        return text;
    }
    return std::nullopt;
}

} // namespace Zelvan::Util::Backend
