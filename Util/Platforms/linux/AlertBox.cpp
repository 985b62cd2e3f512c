// Kept answers read from the file QSettings writes on Linux, by the reader the registry
// reader uses for the same files.
#include "Util/Platforms/AlertBoxBackend_p.h"

#include "Util/Platforms/linux/SettingsFileText_p.h"

#include <QFile>
#include <QSettings>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Zelvan::Util::Backend {

namespace {

// The contents of a regular file of at most MaxSettingsFileSize bytes. It is opened
// without waiting, since a named pipe in the file's place would block the open, and its
// kind is checked on the open descriptor, which no rename can swap.
std::optional<QByteArray> readSettingsFile(const QString& path)
{
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0)
        return std::nullopt;
    QFile file;
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return std::nullopt;
    }
    struct stat status = {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > MaxSettingsFileSize)
        return std::nullopt;
    // The file may have grown since.
    QByteArray contents = file.read(MaxSettingsFileSize + 1);
    if (contents.size() > MaxSettingsFileSize)
        return std::nullopt;
    return contents;
}

} // namespace

std::optional<QString> ReadStoredText(const QSettings& settings, const QString& key)
{
    if (settings.format() != QSettings::NativeFormat && settings.format() != QSettings::IniFormat)
        return std::nullopt;
    const std::optional<QByteArray> contents = readSettingsFile(settings.fileName());
    if (!contents)
        return std::nullopt;
    return Internal::StoredSettingsText(*contents, key);
}

} // namespace Zelvan::Util::Backend
