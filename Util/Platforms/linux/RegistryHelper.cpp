#include "Util/Platforms/RegistryHelperBackend.h"

#include <QSettings>
#include <QStandardPaths>

#include <memory>
#include <vector>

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

// The current user's file is the one QSettings itself writes for the organisation and
// application (its paths, QSettings::setPath included); the local machine's are those
// of each XDG_CONFIG_DIRS entry, which QSettings reads as the system scope.
std::vector<std::unique_ptr<QSettings>> stores(RegistryRoot root, const StoreKey& key)
{
    std::vector<std::unique_ptr<QSettings>> result;
    if (root == RegistryRoot::CurrentUser) {
        auto settings = std::make_unique<QSettings>(
            QSettings::NativeFormat, QSettings::UserScope, key.organization, key.application);
        // Not the organisation-wide file, which the registry would call another key.
        settings->setFallbacksEnabled(false);
        result.push_back(std::move(settings));
        return result;
    }
    QStringList folders = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    if (!folders.isEmpty())
        folders.removeFirst(); // the current user's folder
    const QString file = key.application.isEmpty() ? key.organization + QStringLiteral(".conf")
                                                   : key.organization + '/' + key.application + QStringLiteral(".conf");
    for (const QString& folder : folders)
        result.push_back(std::make_unique<QSettings>(folder + '/' + file, QSettings::NativeFormat));
    return result;
}

} // namespace

std::optional<QString> ReadRegistryText(const RegistryLocation& location, const QString& name)
{
    const std::optional<StoreKey> key = storeKey(location.path);
    if (!key || name.isEmpty())
        return std::nullopt;
    const QString valueKey = key->group.isEmpty() ? name : key->group + '/' + name;
    for (const std::unique_ptr<QSettings>& store : stores(location.root, *key)) {
        if (!store->contains(valueKey))
            continue;
        // The most important folder that has the value decides for the location.
        QString text = store->value(valueKey).toString();
        const int nul = text.indexOf(QChar(0));
        if (nul >= 0)
            text.truncate(nul);
        if (text.size() > MaxRegistryTextLength)
            return std::nullopt;
        return text;
    }
    return std::nullopt;
}

} // namespace Zelvan::Util::Backend
