// Kept answers read from the file QSettings writes on Linux, by the reader the registry
// reader uses for the same files.
#include "Util/Platforms/AlertBoxBackend_p.h"

#include "Util/Platforms/linux/SettingsFileText_p.h"

#include <QSettings>

namespace Zelvan::Util::Backend {

std::optional<QString> ReadStoredText(const QSettings& settings, const QString& key)
{
    if (settings.format() != QSettings::NativeFormat && settings.format() != QSettings::IniFormat)
        return std::nullopt;
    const std::optional<QByteArray> contents = Internal::ReadSettingsFile(settings.fileName());
    if (!contents)
        return std::nullopt;
    return Internal::StoredSettingsText(*contents, key);
}

} // namespace Zelvan::Util::Backend
