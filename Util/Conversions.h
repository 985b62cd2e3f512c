#pragma once

/// @file
/// UTF-8, byte-vector and AV-time conversions, version texts and the link scheme.

#include <Util/ZQtUtilExport.h>

#include <Base/Version/Version.h>

#include <QByteArray>
#include <QString>
#include <QTime>

#include <cstdint>
#include <string>
#include <vector>

namespace Zelvan::Util {

/// UTF-8 of `text` up to, not including, its first U+0000.
ZQTUTIL_EXPORT std::string QStringToUtf8(const QString& text);
/// The UTF-8 text up to, not including, its first zero byte.
ZQTUTIL_EXPORT QString Utf8ToQString(const std::string& text);

/// All bytes, zero bytes included.
ZQTUTIL_EXPORT std::vector<unsigned char> QByteArrayToVectorByte(const QByteArray& bytes);
/// All bytes; an empty vector gives a null QByteArray.
ZQTUTIL_EXPORT QByteArray VectorByteToQByteArray(const std::vector<unsigned char>& bytes);

/// An AV time (signed microseconds) as a time of day: the milliseconds (truncated toward
/// zero) added to midnight, wrapping around at 24 hours both ways, so that 25 hours give
/// 01:00:00.000 and -1000 microseconds give 23:59:59.999.
ZQTUTIL_EXPORT QTime AvTimeToQTime(int64_t avTime);
/// A time of day as an AV time. A null QTime reports -1 for each part and gives
/// -3,661,001,000.
ZQTUTIL_EXPORT int64_t QTimeToAvTime(QTime time);

/// Zelvan::Core::Util::VersionFromString for QString texts (passed as UTF-8).
ZQTUTIL_EXPORT Zelvan::Core::Version VersionFromString(const QString& text, const QString& separator);
/// Zelvan::Core::Util::ShrinkVersionFromString for QString texts (passed as UTF-8).
ZQTUTIL_EXPORT Zelvan::Core::Version ShrinkVersionFromString(const QString& text, int count, const QString& separator);
/// Zelvan::Core::Util::VersionToString for a QString separator and result (UTF-8 both ways).
ZQTUTIL_EXPORT QString VersionToString(
    const Zelvan::Core::Version& version, Zelvan::Core::Util::VersionToStringDetail detail, const QString& separator);
/// The version as the application shows it to its users: VersionToString(version, 0, ".").
ZQTUTIL_EXPORT QString GenerateApplicationVisibleVersion(const Zelvan::Core::Version& version);

/// Whether links should use https (true, the default) or http; process-wide, thread-safe.
ZQTUTIL_EXPORT bool GetDefaultSslUsage();
/// Chooses https (true) or http (false) for links, for the whole process.
ZQTUTIL_EXPORT void SetDefaultSslUsage(bool useSsl);
/// Every "http://" (with the default true) or every "https://" (with false) in `url`,
/// found ignoring case anywhere in the text, replaced by the lower-case other scheme.
ZQTUTIL_EXPORT QString ReplaceUrlProtocol(QString url);

} // namespace Zelvan::Util
