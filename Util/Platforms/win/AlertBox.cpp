// Kept answers read from the registry key QSettings writes on Windows, as registry texts.
#include "Util/Platforms/AlertBoxBackend_p.h"

#include "Util/Platforms/win/RegistryKey_p.h"

#include <QSettings>

#include <windows.h>

#include <algorithm>

namespace Zelvan::Util::Backend {

namespace {

// Longer than the name of any button: a longer text is no answer.
constexpr DWORD s_maxTextUnits = 64;

} // namespace

std::optional<QString> ReadStoredText(const QSettings& settings, const QString& key)
{
    // QSettings names its store "\HKEY_CURRENT_USER\Software\<organisation>\<application>".
    const QString userRoot = QStringLiteral("\\HKEY_CURRENT_USER\\");
    const QString store = settings.fileName();
    if (settings.format() != QSettings::NativeFormat || !store.startsWith(userRoot))
        return std::nullopt;

    // Where QSettings stores the key: each "/" separates a sub-key, and a "\" in a name is
    // stored as "/"; the names "Default" and "." are the key's unnamed value.
    QString stored = key;
    for (QChar& c : stored)
        c = c == QLatin1Char('/') ? QLatin1Char('\\') : c == QLatin1Char('\\') ? QLatin1Char('/') : c;
    const int lastSeparator = stored.lastIndexOf(QLatin1Char('\\'));
    QString path = store.mid(userRoot.size());
    if (lastSeparator >= 0)
        path += QLatin1Char('\\') + stored.left(lastSeparator);
    QString name = stored.mid(lastSeparator + 1);
    if (name == QLatin1String("Default") || name == QLatin1String("."))
        name.clear();

    const Internal::RegistryKey registryKey(
        HKEY_CURRENT_USER, reinterpret_cast<const wchar_t*>(path.utf16()), KEY_READ);
    if (!registryKey.isOpen())
        return std::nullopt;
    wchar_t buffer[s_maxTextUnits] = {};
    DWORD type = 0;
    DWORD size = sizeof(buffer);
    if (RegQueryValueExW(registryKey.handle(), reinterpret_cast<const wchar_t*>(name.utf16()), nullptr, &type,
            reinterpret_cast<BYTE*>(buffer), &size)
            != ERROR_SUCCESS
        || (type != REG_SZ && type != REG_EXPAND_SZ))
        return std::nullopt;
    // As QSettings reads a text: up to its first NUL.
    const wchar_t* const begin = buffer;
    const wchar_t* const end = begin + std::min<DWORD>(size / sizeof(wchar_t), s_maxTextUnits);
    return QString::fromWCharArray(begin, int(std::find(begin, end, L'\0') - begin));
}

} // namespace Zelvan::Util::Backend
