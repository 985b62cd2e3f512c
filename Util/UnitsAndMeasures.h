#pragma once

#include <Util/ZQtUtilExport.h>

#include <QString>
#include <QTime>

#include <cstdint>

/// @file
/// Short texts for durations, sizes and rates, as a media application shows them. Every unit
/// word is looked up with QObject::tr (context "QObject"): "%1 TB", "%1 GB", "%1 MB", "%1 KB",
/// "%1 B", "%1 Kbps", "%1 Hz", "TB", "GB", "MB", "KB". All functions are reentrant.
namespace Zelvan::Util {

/// The smallest unit FormatFileSize may use. Any other value is taken as Bytes.
enum class SizeUnit : uint64_t {
    Bytes = 0, ///< no minimum: bytes below one step
    KB = 1,
    MB = 2,
    GB = 3,
    TB = 4,
};

/// The factor between neighbouring units; the value is the factor itself.
enum class KiloSize : uint64_t {
    Decimal = 1000,
    Binary = 1024,
};

/// An AV time (signed microseconds) as [-][H:]M:SS.mmm: "S.mmm" below a minute, "M:SS.mmm"
/// below an hour, "H:MM:SS.mmm" from an hour on or with `alwaysShowHours` (hours have no
/// upper limit). Every part is truncated, never rounded: 1,999,999 gives "1.999".
ZQTUTIL_EXPORT QString FormatDuration(int64_t time, bool alwaysShowHours);

/// `size` bytes in the largest unit of TB, GB, MB, KB whose step (kilo^4 ... kilo) the size
/// reaches, but at least in `unit`: (100, 2, SizeUnit::KB, KiloSize::Binary) gives "0.10 KB".
/// The number is written with `precision` digits after the point ("." whatever the locale;
/// a negative precision means PrecisionForFileSize(size); more than 100 is taken as 100).
/// A size below one step with no minimum unit is written as whole bytes, "1023 B", whatever
/// the precision. Returns an empty text if `kilo` is neither 1000 nor 1024.
ZQTUTIL_EXPORT QString FormatFileSize(uint64_t size, int precision, SizeUnit unit, KiloSize kilo);

/// The automatic precision of FormatFileSize: 2 from 1 GiB (2^30 bytes) on, else 0.
ZQTUTIL_EXPORT int PrecisionForFileSize(uint64_t size);

/// The factor of a size suffix typed by a user, compared ignoring case with the translated
/// "TB", "GB", "MB", "KB": 2^40, 2^30, 2^20, 1024. Anything else (also "", "B" or a suffix
/// with blanks around it) gives 1.
ZQTUTIL_EXPORT int64_t SizeSuffixToMultipler(const QString& suffix);

/// "%1 Kbps" with the whole kilobits (truncated toward zero): 1999 gives "1 Kbps", -1999 "-1 Kbps".
ZQTUTIL_EXPORT QString FormatBitrate(int64_t bitsPerSecond);
/// "%1 Hz" with `hertz` as it is.
ZQTUTIL_EXPORT QString FormatSampleRate(int64_t hertz);

/// Splits a count of seconds into hours (not limited to 23), minutes and seconds. Throws
/// std::invalid_argument "Negative duration" for a negative count, and "Duration too long"
/// when the hours do not fit an int; the outputs are then left untouched.
ZQTUTIL_EXPORT void DurationInSecondsToTimeComponents(long seconds, int& hours, int& minutes, int& secs);
/// The count of seconds as a time of day; from 86,400 seconds on the time is invalid (null).
/// Throws std::invalid_argument "Negative duration" for a negative count.
ZQTUTIL_EXPORT QTime DurationInSecondsToQTime(long seconds);
/// DurationInSecondsToQTime(seconds).toString(format): an empty text from 86,400 seconds on.
/// Throws std::invalid_argument "Negative duration" for a negative count.
ZQTUTIL_EXPORT QString DurationInSecondsToString(long seconds, const QString& format);

} // namespace Zelvan::Util
