// Durations, sizes and rates for any 64-bit value, precision, unit and kilo value: each
// text is the one computed here by other means (printf and long double arithmetic), and
// the duration splitters throw exactly where their contract says.
#include "FuzzInput.h"

#include <Util/UnitsAndMeasures.h>

#include <QStringList>

#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

using namespace Zelvan::Util;

namespace {

// Each run splits one input into arguments for every formatter and parser under test, in a fixed
// order, and compares the answers with values worked out here. Duration and suffix texts have one
// exact expected answer. File sizes are taken apart instead, and the number is compared within a
// rounding tolerance. The duration splitters are called inside try blocks, so that a thrown error
// and a returned value are each held to their own conditions. The helpers share no state.
std::string firstLine(const std::exception& e)
{
    const std::string what = e.what();
    return what.substr(0, what.find('\n'));
}

std::string expectedDuration(int64_t time, bool alwaysShowHours)
{
    // Negated as unsigned, because the lowest int64_t has no positive counterpart and negating it
    // as signed would overflow. The time is in microseconds: -61500000 gives 61 seconds and 500
    // milliseconds, printed as "-1:01.500".
    const uint64_t magnitude = time < 0 ? ~uint64_t(time) + 1 : uint64_t(time);
    const uint64_t seconds = magnitude / 1000000;
    const unsigned milliseconds = unsigned(magnitude / 1000 % 1000);
    char text[64];
    if (alwaysShowHours || seconds >= 3600)
        std::snprintf(text, sizeof text, "%" PRIu64 ":%02u:%02u.%03u", seconds / 3600, unsigned(seconds / 60 % 60),
            unsigned(seconds % 60), milliseconds);
    else if (seconds >= 60)
        std::snprintf(text, sizeof text, "%u:%02u.%03u", unsigned(seconds / 60), unsigned(seconds % 60), milliseconds);
    else
        std::snprintf(text, sizeof text, "%u.%03u", unsigned(seconds), milliseconds);
    // The sign comes from the time and not from the rounded parts, so -1 gives "-0.000".
    return (time < 0 ? "-" : "") + std::string(text);
}

void checkFileSize(uint64_t size, int precision, uint64_t unit, uint64_t kilo)
{
    const QString text = FormatFileSize(size, precision, SizeUnit(unit), KiloSize(kilo));
    if (kilo != 1000 && kilo != 1024) {
        FUZZ_REQUIRE(text.isEmpty());
        return;
    }
    // A negative precision lets the size decide: two digits from 2^30 bytes up, none below,
    // whatever the kilo value is. Others are capped at 100 digits.
    const int digits = precision < 0 ? (size >= (uint64_t(1) << 30) ? 2 : 0) : std::min(precision, 100);
    long double minimum = 1;
    // Units 1 to 4 set the smallest unit to show, not a fixed one: with kilo 1000, 500 bytes at
    // unit 1 are shown in KB as 0.5, but 5000000 bytes still in MB. Any other unit leaves the
    // choice to the size.
    if (unit >= 1 && unit <= 4)
        minimum = std::pow((long double)kilo, (long double)unit);
    const long double shown = std::max((long double)size, minimum);
    static const char* const s_units[] = {"B", "KB", "MB", "GB", "TB"};
    // Starts at the largest unit, so sizes beyond 1000 or 1024 TB stay in TB.
    int power = 4;
    while (power > 0 && std::pow((long double)kilo, (long double)power) > shown)
        --power;

    const QStringList parts = text.split(' ');
    FUZZ_REQUIRE(parts.size() == 2 && parts[1] == s_units[power]);
    if (power == 0) {
        // Plain bytes are whole, so the precision is ignored here.
        FUZZ_REQUIRE(parts[0] == QString::number(size));
        return;
    }
    // Digits, then the point and exactly `digits` more.
    const QString number = parts[0];
    const int point = number.indexOf('.');
    FUZZ_REQUIRE(digits == 0 ? point < 0 : point > 0 && number.size() - point - 1 == digits);
    for (int i = 0; i < number.size(); ++i)
        FUZZ_REQUIRE(i == point || number[i].isDigit());
    const long double exact = (long double)size / std::pow((long double)kilo, (long double)power);
    const long double written = std::strtold(number.toLatin1().constData(), nullptr);
    // Half a unit of the last digit, so either way of rounding a tie passes: 2.5 with no digits
    // may be 2 or 3. The small factor and the relative term absorb floating-point error, which
    // grows with the number.
    FUZZ_REQUIRE(std::fabs(written - exact) <= 0.5L * std::pow(10.0L, -digits) * 1.000001L + exact * 1e-15L);
}

// Matches two ASCII letters in either case, so "kB" gives 1024 and "Gb" gives 2^30. Any other
// text, "B" and the empty one included, gives 1.
int64_t expectedMultiplier(const QString& suffix)
{
    const char* const units[] = {"KB", "MB", "GB", "TB"};
    if (suffix.size() != 2)
        return 1;
    for (int i = 0; i < 4; ++i) {
        bool same = true;
        for (int j = 0; j < 2; ++j) {
            const ushort c = suffix[j].unicode();
            same = same && (c == ushort(units[i][j]) || c == ushort(units[i][j] - 'A' + 'a'));
        }
        if (same)
            return int64_t(1) << (10 * (i + 1));
    }
    return 1;
}

void checkDurationInSeconds(long seconds, const QString& format)
{
    // A value no successful split can give, so the catch block can tell that a throwing call left
    // all three outputs untouched.
    int hours = -7;
    int minutes = -7;
    int secs = -7;
    try {
        DurationInSecondsToTimeComponents(seconds, hours, minutes, secs);
        // The hours must fit an int; a longer duration has to throw instead.
        FUZZ_REQUIRE(seconds >= 0 && seconds / 3600 <= INT_MAX);
        FUZZ_REQUIRE(long(hours) * 3600 + minutes * 60 + secs == seconds && minutes >= 0 && minutes < 60 && secs >= 0
            && secs < 60);
    } catch (const std::invalid_argument& e) {
        FUZZ_REQUIRE(firstLine(e) == (seconds < 0 ? "Negative duration" : "Duration too long"));
        FUZZ_REQUIRE(seconds < 0 || seconds / 3600 > INT_MAX);
        FUZZ_REQUIRE(hours == -7 && minutes == -7 && secs == -7);
    }

    try {
        const QTime time = DurationInSecondsToQTime(seconds);
        const QString text = DurationInSecondsToString(seconds, format);
        FUZZ_REQUIRE(seconds >= 0);
        // A QTime ends before 24 hours, so from 86400 seconds on the answer is a null time and an
        // empty text, not an exception.
        if (seconds >= 86400) {
            FUZZ_REQUIRE(time.isNull() && text.isEmpty());
        } else {
            FUZZ_REQUIRE(time.isValid() && time.msecsSinceStartOfDay() == seconds * 1000);
            FUZZ_REQUIRE(text == QTime(0, 0).addSecs(int(seconds)).toString(format));
        }
    } catch (const std::invalid_argument& e) {
        FUZZ_REQUIRE(seconds < 0 && firstLine(e) == "Negative duration");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    FuzzInput input(data, size);
    const int64_t time = input.number<int64_t>();
    const bool alwaysShowHours = input.flag();
    FUZZ_REQUIRE(FormatDuration(time, alwaysShowHours).toStdString() == expectedDuration(time, alwaysShowHours));

    const uint64_t bytes = input.number<uint64_t>();
    const int precision = input.number<int>();
    const uint8_t choice = input.number<uint8_t>();
    // Mostly the named units and kilo values, sometimes anything at all.
    const uint64_t unit = choice & 0x80 ? input.number<uint64_t>() : choice % 6;
    // The top two bits free the unit and the kilo value separately; otherwise a choice of 7 gives
    // unit 1 and kilo 1024.
    const uint64_t kilo = choice & 0x40 ? input.number<uint64_t>() : (choice & 1 ? 1024 : 1000);
    checkFileSize(bytes, precision, unit, kilo);
    FUZZ_REQUIRE(PrecisionForFileSize(bytes) == (bytes >= (uint64_t(1) << 30) ? 2 : 0));

    const int64_t rate = input.number<int64_t>();
    // Integer division drops the remainder towards zero: -1500 gives "-1 Kbps".
    FUZZ_REQUIRE(FormatBitrate(rate).toStdString() == std::to_string(rate / 1000) + " Kbps");
    FUZZ_REQUIRE(FormatSampleRate(rate).toStdString() == std::to_string(rate) + " Hz");

    const long seconds = input.number<long>();
    const bool small = input.flag();
    // The remainder keeps its sign and reaches past 86400, so short, day-long and negative
    // durations all come up often, which a full-range long would seldom give.
    checkDurationInSeconds(small ? seconds % 100000 : seconds, input.utf16(16));

    const QString suffix = input.utf16(4);
    FUZZ_REQUIRE(SizeSuffixToMultipler(suffix) == expectedMultiplier(suffix));
    return 0;
}
