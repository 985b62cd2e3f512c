/*
 * Checks the functions that turn durations, file sizes, bit rates and sample rates into text, read
 * size suffixes, and split seconds into hours, minutes and seconds. Tables of cases cover the
 * formats, with the extremes of the integer types next to everyday values. Failures are told
 * apart: negative seconds throw, while a count too long for a time of day gives a null time or an
 * empty string. The last fixture installs a small translation to show that both the size patterns
 * and the suffixes follow it, so the other tests expect the untranslated texts.
 */
#include <Util/UnitsAndMeasures.h>

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

#include <boost/exception/exception.hpp>

#include <gtest/gtest.h>

#include <cctype>
#include <limits>
#include <stdexcept>
#include <string>

using namespace Zelvan::Util;

namespace {

constexpr int64_t int64Max = std::numeric_limits<int64_t>::max();
constexpr int64_t int64Min = std::numeric_limits<int64_t>::min();
constexpr uint64_t uint64Max = std::numeric_limits<uint64_t>::max();

// GoogleTest parameter names may hold only letters, digits and underscores.
std::string parameterName(const char* name)
{
    std::string result(name);
    for (char& c : result) {
        // std::isalnum is undefined for negative values other than EOF, which a plain char can
        // hold; hence the cast.
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    }
    return result;
}

struct DurationCase
{
    const char* name;
    // In microseconds: 1500000 is shown as "1.500".
    int64_t time;
    bool alwaysShowHours;
    const char* expected;
};

void PrintTo(const DurationCase& c, std::ostream* os)
{
    *os << c.time << (c.alwaysShowHours ? " with hours" : "");
}

class FormatDurationTest : public ::testing::TestWithParam<DurationCase>
{
};

TEST_P(FormatDurationTest, TruncatesEveryPart)
{
    EXPECT_EQ(FormatDuration(GetParam().time, GetParam().alwaysShowHours), GetParam().expected);
}

// Digits below a millisecond are cut, so 1999999 gives "1.999" and not "2.000". Hours appear from
// 3600000000 on, or always on request, and keep counting past a day: 90061001000 is 25 hours, 1
// minute and 1.001 seconds. The sign is taken from the input and not from the digits shown, so -1
// gives "-0.000".
INSTANTIATE_TEST_SUITE_P(UnitsAndMeasures, FormatDurationTest,
    ::testing::Values(DurationCase{"zero", 0, false, "0.000"}, DurationCase{"below_a_millisecond", 999, false, "0.000"},
        DurationCase{"seconds", 1500000, false, "1.500"}, DurationCase{"never_rounds", 1999999, false, "1.999"},
        DurationCase{"last_second_of_a_minute", 59999999, false, "59.999"},
        DurationCase{"one_minute", 60000000, false, "1:00.000"},
        DurationCase{"last_second_of_an_hour", 3599999999, false, "59:59.999"},
        DurationCase{"one_hour", 3600000000, false, "1:00:00.000"},
        DurationCase{"no_day_field", 90061001000, false, "25:01:01.001"},
        DurationCase{"negative", -1500000, false, "-1.500"},
        DurationCase{"negative_below_a_millisecond", -1, false, "-0.000"},
        DurationCase{"negative_hours", -3723004000, false, "-1:02:03.004"},
        DurationCase{"hours_always", 1500000, true, "0:00:01.500"},
        DurationCase{"zero_hours_always", 0, true, "0:00:00.000"},
        DurationCase{"int64_max", int64Max, false, "2562047788:00:54.775"},
        // Its magnitude does not fit an int64_t.
        DurationCase{"int64_min", int64Min, false, "-2562047788:00:54.775"}),
    [](const auto& info) { return parameterName(info.param.name); });

struct FileSizeCase
{
    const char* name;
    uint64_t size;
    // -1 asks for automatic precision, which follows PrecisionForFileSize: no decimals below
    // 1073741824 bytes, two from there on.
    int precision;
    // The smallest unit allowed, not a fixed one: 5000000000000 bytes with a minimum of MB are
    // still shown as "5.0 TB".
    SizeUnit unit;
    // The step between units, 1000 or 1024. Other values give an empty string.
    KiloSize kilo;
    const char* expected;
};

// The enum values are printed as numbers, which also works for rows whose value matches no
// enumerator, such as SizeUnit(5).
void PrintTo(const FileSizeCase& c, std::ostream* os)
{
    *os << c.size << " precision " << c.precision << " unit " << uint64_t(c.unit) << " kilo " << uint64_t(c.kilo);
}

class FormatFileSizeTest : public ::testing::TestWithParam<FileSizeCase>
{
};

TEST_P(FormatFileSizeTest, PicksTheUnitAndPrecision)
{
    const FileSizeCase& c = GetParam();
    EXPECT_EQ(FormatFileSize(c.size, c.precision, c.unit, c.kilo), c.expected);
}

// 1000000000 bytes lie below 2^30 and so get no decimals, while 1500000000 get two: "1.50 GB" in
// steps of 1000 and "1.40 GB" in steps of 1024. TB is the last unit, so larger sizes just get
// longer numbers: 2^64 - 1 divided by 2^40 rounds to 16777216.00. Plain bytes are shown without
// decimals whatever the precision, and an unknown unit counts as bytes.
INSTANTIATE_TEST_SUITE_P(UnitsAndMeasures, FormatFileSizeTest,
    ::testing::Values(FileSizeCase{"zero", 0, -1, SizeUnit::Bytes, KiloSize::Binary, "0 B"},
        FileSizeCase{"below_one_step", 1023, -1, SizeUnit::Bytes, KiloSize::Binary, "1023 B"},
        FileSizeCase{"one_step", 1024, -1, SizeUnit::Bytes, KiloSize::Binary, "1 KB"},
        FileSizeCase{"minimum_unit", 100, 2, SizeUnit::KB, KiloSize::Binary, "0.10 KB"},
        FileSizeCase{"rounded_megabytes", 1600000, -1, SizeUnit::Bytes, KiloSize::Decimal, "2 MB"},
        FileSizeCase{"one_gigabyte", 1000000000, -1, SizeUnit::Bytes, KiloSize::Decimal, "1 GB"},
        FileSizeCase{"automatic_precision", 1500000000, -1, SizeUnit::Bytes, KiloSize::Decimal, "1.50 GB"},
        FileSizeCase{"binary_steps", 1500000000, -1, SizeUnit::Bytes, KiloSize::Binary, "1.40 GB"},
        FileSizeCase{"above_the_minimum_unit", 5000000000000, 1, SizeUnit::MB, KiloSize::Decimal, "5.0 TB"},
        // The unit is chosen on the integers; the precision then rounds up.
        FileSizeCase{"rounds_up_to_1000", 999999999, -1, SizeUnit::Bytes, KiloSize::Decimal, "1000 MB"},
        FileSizeCase{"one_byte_in_gigabytes", 1, -1, SizeUnit::GB, KiloSize::Binary, "0 GB"},
        FileSizeCase{"zero_in_terabytes", 0, -1, SizeUnit::TB, KiloSize::Decimal, "0 TB"},
        FileSizeCase{"bytes_ignore_precision", 512, 3, SizeUnit::Bytes, KiloSize::Binary, "512 B"},
        FileSizeCase{"unknown_unit_is_bytes", 100, 2, SizeUnit(5), KiloSize::Binary, "100 B"},
        FileSizeCase{"largest_unit_value", 100, 2, SizeUnit(uint64Max), KiloSize::Binary, "100 B"},
        FileSizeCase{"uint64_max_decimal", uint64Max, -1, SizeUnit::Bytes, KiloSize::Decimal, "18446744.07 TB"},
        FileSizeCase{"uint64_max_binary", uint64Max, -1, SizeUnit::Bytes, KiloSize::Binary, "16777216.00 TB"},
        FileSizeCase{"kilo_neither_1000_nor_1024", 2048, -1, SizeUnit::Bytes, KiloSize(0), ""},
        FileSizeCase{"kilo_one", 2048, -1, SizeUnit::KB, KiloSize(1), ""}),
    [](const auto& info) { return parameterName(info.param.name); });

// The number of decimals is capped at 100, which keeps a huge precision from producing an enormous
// string. 99 stays below the cap: 1536 bytes give "1.5" followed by 98 zeros.
TEST(UnitsAndMeasures, FileSizePrecisionIsBounded)
{
    const QString huge = FormatFileSize(1024, std::numeric_limits<int>::max(), SizeUnit::Bytes, KiloSize::Binary);
    EXPECT_EQ(huge, "1." + QString(100, '0') + " KB");
    EXPECT_EQ(FormatFileSize(1024, 100, SizeUnit::Bytes, KiloSize::Binary), huge);
    EXPECT_EQ(FormatFileSize(1536, 99, SizeUnit::Bytes, KiloSize::Binary), "1.5" + QString(98, '0') + " KB");
}

TEST(UnitsAndMeasures, FileSizeIgnoresTheDefaultLocale)
{
    // A default-constructed QLocale is a copy of the current default. It is put back at the end
    // because the default applies to the whole process and would carry over into later tests.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(FormatFileSize(1500000000, -1, SizeUnit::Bytes, KiloSize::Decimal), "1.50 GB");
    EXPECT_EQ(FormatFileSize(uint64Max, -1, SizeUnit::Bytes, KiloSize::Decimal), "18446744.07 TB");
    // German formatting would write a decimal comma and could group the thousands as "1.000"; the
    // output has to stay "1000 KB".
    EXPECT_EQ(FormatFileSize(1024 * 1000, 0, SizeUnit::Bytes, KiloSize::Binary), "1000 KB");
    QLocale::setDefault(previous);
}

TEST(UnitsAndMeasures, PrecisionForFileSizeSwitchesAtOneGibibyte)
{
    EXPECT_EQ(PrecisionForFileSize(0), 0);
    EXPECT_EQ(PrecisionForFileSize(1073741823), 0);
    EXPECT_EQ(PrecisionForFileSize(1073741824), 2);
    EXPECT_EQ(PrecisionForFileSize(uint64Max), 2);
}

// A suffix counts only as a whole word, in any mix of case, and its steps are of 1024: "TB" is
// 1024^4. Anything else yields 1, so a number multiplied by the result stays a count of bytes. A
// surrounding space or a form like "KiB" already makes the word unknown.
TEST(UnitsAndMeasures, SizeSuffixes)
{
    const struct
    {
        const char* suffix;
        int64_t multiplier;
    } cases[] = {
        {"TB", 1099511627776},
        {"tb", 1099511627776},
        {"GB", 1073741824},
        {"gB", 1073741824},
        {"MB", 1048576},
        {"mb", 1048576},
        {"KB", 1024},
        {"kb", 1024},
        {"Kb", 1024},
        {"K", 1},
        {"B", 1},
        {"", 1},
        {" KB", 1},
        {"KB ", 1},
        {"KiB", 1},
        {"KBB", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.suffix);
        EXPECT_EQ(SizeSuffixToMultipler(c.suffix), c.multiplier);
    }
    EXPECT_EQ(SizeSuffixToMultipler(QString()), 1);
}

// Bit rates are divided by 1000 and cut towards zero, so 1999 gives 1 and -1999 gives -1. Sample
// rates are printed undivided, which is why the smallest int64_t appears with all its digits.
TEST(UnitsAndMeasures, RatesAreWholeNumbers)
{
    EXPECT_EQ(FormatBitrate(0), "0 Kbps");
    EXPECT_EQ(FormatBitrate(999), "0 Kbps");
    EXPECT_EQ(FormatBitrate(1999), "1 Kbps");
    EXPECT_EQ(FormatBitrate(-1999), "-1 Kbps");
    EXPECT_EQ(FormatBitrate(320000), "320 Kbps");
    EXPECT_EQ(FormatBitrate(int64Max), "9223372036854775 Kbps");
    EXPECT_EQ(FormatBitrate(int64Min), "-9223372036854775 Kbps");

    EXPECT_EQ(FormatSampleRate(44100), "44100 Hz");
    EXPECT_EQ(FormatSampleRate(0), "0 Hz");
    EXPECT_EQ(FormatSampleRate(-5), "-5 Hz");
    EXPECT_EQ(FormatSampleRate(int64Min), "-9223372036854775808 Hz");
}

struct Components
{
    int hours;
    int minutes;
    int secs;
    // EXPECT_EQ needs the comparison, and the stream operator below makes a failure readable as
    // hours, minutes and seconds.
    friend bool operator==(const Components& a, const Components& b)
    {
        return a.hours == b.hours && a.minutes == b.minutes && a.secs == b.secs;
    }
    friend std::ostream& operator<<(std::ostream& os, const Components& c)
    {
        return os << c.hours << "h " << c.minutes << "m " << c.secs << "s";
    }
};

Components componentsOf(long seconds)
{
    // -7 can't be a result, since negative input is refused, so a component that was not written
    // stands out.
    Components c{-7, -7, -7};
    DurationInSecondsToTimeComponents(seconds, c.hours, c.minutes, c.secs);
    return c;
}

// The failure text, without the call stack after it.
std::string failureText(const std::exception& e)
{
    // Keeps the first line. Without a line break find returns npos, and substr then yields the
    // whole text.
    const std::string what = e.what();
    return what.substr(0, what.find('\n'));
}

TEST(UnitsAndMeasures, SecondsSplitIntoComponents)
{
    EXPECT_EQ(componentsOf(0), (Components{0, 0, 0}));
    EXPECT_EQ(componentsOf(59), (Components{0, 0, 59}));
    EXPECT_EQ(componentsOf(3661), (Components{1, 1, 1}));
    EXPECT_EQ(componentsOf(86399), (Components{23, 59, 59}));
    // Hours go on past 24, because there is no component for days.
    EXPECT_EQ(componentsOf(86400), (Components{24, 0, 0}));
    // The largest count of a 32-bit long.
    EXPECT_EQ(componentsOf(2147483647L), (Components{596523, 14, 7}));
}

TEST(UnitsAndMeasures, NegativeSecondsThrowAndLeaveTheComponents)
{
    for (const long seconds : {-1L, std::numeric_limits<long>::min()}) {
        SCOPED_TRACE(seconds);
        Components c{-7, -7, -7};
        // A try block instead of EXPECT_THROW, because the message and the dynamic type of the
        // exception are examined as well.
        try {
            DurationInSecondsToTimeComponents(seconds, c.hours, c.minutes, c.secs);
            ADD_FAILURE() << "no exception";
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(failureText(e), "Negative duration");
            // The caught object must also derive from boost::exception, the base that carries the
            // throw location. The cast crosses between two unrelated bases, which dynamic_cast can
            // do because std::invalid_argument is polymorphic.
            EXPECT_NE(dynamic_cast<const boost::exception*>(&e), nullptr) << "thrown without its location";
        }
        // The outputs keep their old values when the call throws, so the range check has to come
        // before the first assignment.
        EXPECT_EQ(c, (Components{-7, -7, -7}));
        EXPECT_THROW(DurationInSecondsToQTime(seconds), std::invalid_argument);
        EXPECT_THROW(DurationInSecondsToString(seconds, "hh:mm:ss"), std::invalid_argument);
    }
}

TEST(UnitsAndMeasures, HoursBeyondAnIntThrow)
{
    // The last second whose hours still fit an int: 2147483647 * 3600 + 3599 = 7730941132799. It
    // is computed in int64_t because it exceeds a 32-bit long, where the test is skipped.
    const int64_t largest = int64_t(std::numeric_limits<int>::max()) * 3600 + 3599;
    if (largest > std::numeric_limits<long>::max())
        GTEST_SKIP() << "long is 32 bits here: the hours of every count fit an int";

    EXPECT_EQ(componentsOf(long(largest)), (Components{std::numeric_limits<int>::max(), 59, 59}));
    // One second more would need 2147483648 hours. The largest long checks that the range test
    // itself copes with the end of the type.
    for (const long seconds : {long(largest + 1), std::numeric_limits<long>::max()}) {
        SCOPED_TRACE(seconds);
        Components c{-7, -7, -7};
        try {
            DurationInSecondsToTimeComponents(seconds, c.hours, c.minutes, c.secs);
            ADD_FAILURE() << "no exception";
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(failureText(e), "Duration too long");
        }
        EXPECT_EQ(c, (Components{-7, -7, -7}));
        // As a time of day it is simply no time.
        EXPECT_TRUE(DurationInSecondsToQTime(seconds).isNull());
        // Unlike a negative count, which throws from all three functions, one that is too long is
        // refused with an exception only by the split into components.
        EXPECT_EQ(DurationInSecondsToString(seconds, "hh:mm:ss"), "");
    }
}

TEST(UnitsAndMeasures, SecondsAsTimeOfDay)
{
    EXPECT_EQ(DurationInSecondsToQTime(0), QTime(0, 0));
    EXPECT_EQ(DurationInSecondsToQTime(3661), QTime(1, 1, 1));
    EXPECT_EQ(DurationInSecondsToQTime(86399), QTime(23, 59, 59));
    // A time of day ends at 23:59:59, so 86400 gives a null QTime instead of wrapping to midnight.
    // Midnight itself, from 0 seconds, is a valid time and not null.
    EXPECT_TRUE(DurationInSecondsToQTime(86400).isNull());
    EXPECT_FALSE(DurationInSecondsToQTime(86400).isValid());
    EXPECT_TRUE(DurationInSecondsToQTime(std::numeric_limits<long>::max()).isNull());

    EXPECT_EQ(DurationInSecondsToString(3661, "hh:mm:ss"), "01:01:01");
    EXPECT_EQ(DurationInSecondsToString(75, "m:ss"), "1:15");
    EXPECT_EQ(DurationInSecondsToString(86399, "h:mm:ss"), "23:59:59");
    EXPECT_EQ(DurationInSecondsToString(86400, "hh:mm:ss"), "");
}

// A translation of "%1 MB" and "KB" in the context "QObject", compiled from a .ts file
// for this suite.
class UnitTranslation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The path is a macro from the build. ASSERT ends SetUp at once, and GoogleTest then skips
        // the test body, which would otherwise compare untranslated texts.
        ASSERT_TRUE(m_translator.load(QStringLiteral(ZQTUTIL_TEST_UNITS_QM))) << ZQTUTIL_TEST_UNITS_QM;
        ASSERT_TRUE(QCoreApplication::installTranslator(&m_translator));
    }
    // Also runs after tests that have removed the translator themselves; a second removal finds
    // nothing and does no harm.
    void TearDown() override { QCoreApplication::removeTranslator(&m_translator); }

    QTranslator m_translator;
};

TEST_F(UnitTranslation, FileSizesUseTheTranslatedPattern)
{
    EXPECT_EQ(FormatFileSize(1600000, -1, SizeUnit::Bytes, KiloSize::Decimal), "2 Mo");
    // 1572864 is 1.5 * 1048576. One pattern, "%1 MB", serves both kinds of step, so the translated
    // "Mo" appears for binary and decimal sizes.
    EXPECT_EQ(FormatFileSize(1572864, 1, SizeUnit::Bytes, KiloSize::Binary), "1.5 Mo");
    // Not translated: the source text stays.
    EXPECT_EQ(FormatFileSize(2048, -1, SizeUnit::Bytes, KiloSize::Binary), "2 KB");
    EXPECT_EQ(FormatFileSize(1500000000, -1, SizeUnit::Bytes, KiloSize::Decimal), "1.50 GB");

    // The pattern is looked up on each call, so removing the translator brings back "MB" at once.
    // A result cached between calls would fail here.
    QCoreApplication::removeTranslator(&m_translator);
    EXPECT_EQ(FormatFileSize(1600000, -1, SizeUnit::Bytes, KiloSize::Decimal), "2 MB");
}

TEST_F(UnitTranslation, SuffixesFollowTheTranslation)
{
    EXPECT_EQ(SizeSuffixToMultipler("Ko"), 1024);
    EXPECT_EQ(SizeSuffixToMultipler("ko"), 1024);
    // The translated word replaces the source word instead of joining it, so "KB" is now an
    // unknown suffix and yields 1. "MB" is translated only as part of "%1 MB", not as a word of
    // its own, so "mb" still counts.
    EXPECT_EQ(SizeSuffixToMultipler("KB"), 1) << "only the translated word counts";
    EXPECT_EQ(SizeSuffixToMultipler("mb"), 1048576) << "untranslated words stay";

    QCoreApplication::removeTranslator(&m_translator);
    EXPECT_EQ(SizeSuffixToMultipler("KB"), 1024);
    EXPECT_EQ(SizeSuffixToMultipler("Ko"), 1);
}

} // namespace
