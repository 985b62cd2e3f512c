#pragma once

// Reading one value of a settings file in the format QSettings writes on Linux, as the
// text stored there: the file's own quoting and escapes are undone, nothing else. A value
// that QSettings would decode into something else (QDataStream data, a rectangle, a list)
// is no text, and is never decoded: a hostile file costs no more than reading it.

#include <QByteArray>
#include <QString>

#include <optional>

namespace Zelvan::Util::Internal {

// The largest settings file that is read; a larger one is not read at all.
constexpr qint64 MaxSettingsFileSize = 16 << 20;

// The contents of the settings file at `path`, if it is a regular file (a link to one
// included) of at most MaxSettingsFileSize bytes; nothing otherwise. A pipe, a device or a
// socket is opened without waiting and never read; the kind is read from what was opened.
std::optional<QByteArray> ReadSettingsFile(const QString& path);

// The text stored for `key` (groups and name joined by "/", no empty part) in `contents`,
// found where QSettings looks for it: in the "[General]" part for a key without a group,
// else in the part of the longest group name that begins the key; the last of several
// entries of the key wins. Bytes are read as the QSettings of the Qt built against reads
// them (SettingsFileBytes.h).
// Nothing if the key is missing or its value is a list or "@Variant(...)",
// "@DateTime(...)", "@Rect(...)", "@Size(...)", "@Point(...)" or "@Invalid()";
// "@String(...)", "@ByteArray(...)" (as UTF-8) and "@@..." are texts.
std::optional<QString> StoredSettingsText(const QByteArray& contents, const QString& key);

} // namespace Zelvan::Util::Internal
