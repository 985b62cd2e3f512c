/*
 * Turns durations, byte counts and rates into short texts, and splits counts of seconds into clock
 * parts. FormatDuration works in integers throughout, while FormatFileSize picks its unit with
 * integers and uses doubles only for the final division. The functions for whole seconds form a
 * chain: the string is made from the QTime and the QTime from the split, so an exception thrown by
 * the split reaches callers of each.
 */
#include "Util/UnitsAndMeasures.h"

#include <Util/Failure.h>

#include <QObject>

#include <algorithm>
#include <limits>

namespace Zelvan::Util {

namespace {

constexpr uint64_t microsecondsPerSecond = 1000000;
constexpr uint64_t microsecondsPerMinute = 60 * microsecondsPerSecond;
constexpr uint64_t microsecondsPerHour = 60 * microsecondsPerMinute;
constexpr long secondsPerHour = 3600;
constexpr long secondsPerDay = 24 * secondsPerHour;

// Qt builds the whole text in one buffer; a precision near INT_MAX overflows its size.
constexpr int maxFileSizePrecision = 100;

// Largest first: the first step the size reaches gives the unit.
const char* const s_sizePatterns[] = {
    QT_TRANSLATE_NOOP("QObject", "%1 TB"),
    QT_TRANSLATE_NOOP("QObject", "%1 GB"),
    QT_TRANSLATE_NOOP("QObject", "%1 MB"),
    QT_TRANSLATE_NOOP("QObject", "%1 KB"),
};

struct SizeSuffix
{
    const char* text;
    // Binary in each row: KiloSize has no influence on how a suffix is read.
    int64_t factor;
};

const SizeSuffix s_sizeSuffixes[] = {
    {QT_TRANSLATE_NOOP("QObject", "TB"), int64_t(1) << 40},
    {QT_TRANSLATE_NOOP("QObject", "GB"), int64_t(1) << 30},
    {QT_TRANSLATE_NOOP("QObject", "MB"), int64_t(1) << 20},
    {QT_TRANSLATE_NOOP("QObject", "KB"), int64_t(1) << 10},
};

// Appends `value` in decimal, padded with zeros to `minDigits`.
char* writeNumber(char* out, uint64_t value, int minDigits)
{
    // The largest uint64_t, 18446744073709551615, has 20 digits.
    char digits[20];
    int count = 0;
    // Digits arrive lowest first and are copied out in reverse below; testing at the end lets zero
    // still yield one digit.
    do {
        digits[count++] = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count < minDigits)
        digits[count++] = '0';
    while (count > 0)
        *out++ = digits[--count];
    return out;
}

} // namespace

QString FormatDuration(int64_t time, bool alwaysShowHours)
{
    // "-", 11 digits of hours at most, ":MM:SS.mmm".
    char buffer[32];
    char* out = buffer;
    if (time < 0)
        *out++ = '-';
    // The magnitude in unsigned arithmetic: -INT64_MIN does not fit an int64_t.
    const uint64_t t = time < 0 ? uint64_t(0) - uint64_t(time) : uint64_t(time);
    const uint64_t s = t / microsecondsPerSecond;

    // Stays 0 until a part has been written, so only the parts after the first get two digits:
    // 61,500,000 gives "1:", then "01", then ".500".
    int padding = 0;
    if (t >= microsecondsPerHour || alwaysShowHours) {
        out = writeNumber(out, t / microsecondsPerHour, padding);
        *out++ = ':';
        padding = 2;
    }
    // An hour or more passes this test too, so minutes always follow hours.
    if (t >= microsecondsPerMinute || alwaysShowHours) {
        out = writeNumber(out, (s % 3600) / 60, padding);
        *out++ = ':';
        padding = 2;
    }
    out = writeNumber(out, s % 60, padding);
    *out++ = '.';
    // With the whole seconds taken out, less than 1,000,000 is left and the product cannot
    // overflow: 999,999 gives 999.
    out = writeNumber(out, (t - s * microsecondsPerSecond) * 1000 / microsecondsPerSecond, 3);
    return QString::fromLatin1(buffer, int(out - buffer));
}

QString FormatFileSize(uint64_t size, int precision, SizeUnit unit, KiloSize kilo)
{
    if (kilo != KiloSize::Decimal && kilo != KiloSize::Binary)
        return QString();
    // Now 1000 or 1024, so even its fourth power, 2^40 at most, fits in 64 bits.
    const uint64_t step = uint64_t(kilo);
    if (precision < 0)
        precision = PrecisionForFileSize(size);
    precision = std::min(precision, maxFileSizePrecision);

    uint64_t minimum = 1;
    if (unit >= SizeUnit::KB && unit <= SizeUnit::TB) {
        for (uint64_t i = 0; i < uint64_t(unit); ++i)
            minimum *= step;
    }
    // Only chooses the divisor; the number shown comes from `size`. For 100 bytes with KB and
    // Binary, t is 1024, the loop stops at divisor 1024, and 100 / 1024 is written.
    const uint64_t t = std::max(size, minimum);

    uint64_t divisor = step * step * step * step;
    for (const char* pattern : s_sizePatterns) {
        if (divisor <= t)
            return QObject::tr(pattern).arg(double(size) / double(divisor), 0, 'f', precision);
        divisor /= step;
    }
    return QObject::tr("%1 B").arg(qulonglong(size));
}

int PrecisionForFileSize(uint64_t size)
{
    // The limit is binary for both kilo sizes: 1,000,000,000 bytes still get no decimals.
    return size >= (uint64_t(1) << 30) ? 2 : 0;
}

int64_t SizeSuffixToMultipler(const QString& suffix)
{
    const QString upper = suffix.toUpper();
    for (const SizeSuffix& candidate : s_sizeSuffixes) {
        if (upper == QObject::tr(candidate.text).toUpper())
            return candidate.factor;
    }
    return 1;
}

QString FormatBitrate(int64_t bitsPerSecond)
{
    return QObject::tr("%1 Kbps").arg(qlonglong(bitsPerSecond / 1000));
}

QString FormatSampleRate(int64_t hertz)
{
    return QObject::tr("%1 Hz").arg(qlonglong(hertz));
}

void DurationInSecondsToTimeComponents(long seconds, int& hours, int& minutes, int& secs)
{
    if (seconds < 0)
        ZQTUTIL_THROW_INVALID_ARGUMENT("Negative duration");
    // Only where long is wider than int (not on Windows) can the hours overflow.
    const long wholeHours = seconds / secondsPerHour;
    if (wholeHours > long(std::numeric_limits<int>::max()))
        ZQTUTIL_THROW_INVALID_ARGUMENT("Duration too long");
    const int rest = int(seconds % secondsPerHour);
    hours = int(wholeHours);
    minutes = rest / 60;
    secs = rest - minutes * 60;
}

QTime DurationInSecondsToQTime(long seconds)
{
    // Hour 24 or more makes no time of day: QTime(24, ...) is the null time.
    if (seconds >= secondsPerDay)
        return QTime();
    int hours = 0;
    int minutes = 0;
    int secs = 0;
    // A negative count passes the test above and throws here. Below a day the hours are at most
    // 23.
    DurationInSecondsToTimeComponents(seconds, hours, minutes, secs);
    return QTime(hours, minutes, secs, 0);
}

QString DurationInSecondsToString(long seconds, const QString& format)
{
    return DurationInSecondsToQTime(seconds).toString(format);
}

} // namespace Zelvan::Util
