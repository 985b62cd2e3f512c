/*
 * Checks the helpers that convert between Qt types and standard or project types: text, byte
 * arrays, times of day and versions, and the rewriting of link schemes. Most cases are pure input
 * and output, often with a round trip. The link tests differ: they depend on a process-wide switch
 * for the default scheme, so their fixture puts it back after each test.
 */
#include <Util/Conversions.h>

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <limits>
#include <thread>

using namespace Zelvan::Util;
namespace VersionLib = Zelvan::Core::Util;

TEST(Conversions, Utf8TextStopsAtTheFirstZero)
{
    // The literal is split before "e" because a hex escape takes all the hex digits that follow,
    // and \x9F would otherwise run on into the letter. The zero is added separately so that "tail"
    // really lies behind it.
    const QString text = QString::fromUtf8("Gr\xC3\xBC\xC3\x9F"
                                           "e ")
        + QChar(0) + "tail";
    EXPECT_EQ(QStringToUtf8(text),
        "Gr\xC3\xBC\xC3\x9F"
        "e ");
    EXPECT_EQ(QStringToUtf8(QString()), "");

    // The length is explicit, 3 bytes of text + 1 zero + 6 of "hidden" = 10; without it the string
    // would end at the zero and the case would test nothing.
    const std::string utf8("\xE6\x97\xA5\0hidden", 10);
    EXPECT_EQ(Utf8ToQString(utf8), QString::fromUtf8("\xE6\x97\xA5"));
    EXPECT_EQ(Utf8ToQString(QStringToUtf8(QString::fromUtf8("\xF0\x9F\x98\x80 ok"))),
        QString::fromUtf8("\xF0\x9F\x98\x80 ok"));
}

TEST(Conversions, ByteVectorsKeepZeroBytes)
{
    EXPECT_EQ(QByteArrayToVectorByte(QByteArray(3, '\0')), (std::vector<unsigned char>{0, 0, 0}));
    EXPECT_TRUE(QByteArrayToVectorByte(QByteArray()).empty());

    const std::vector<unsigned char> bytes{0xff, 0, 0x41};
    const QByteArray array = VectorByteToQByteArray(bytes);
    EXPECT_EQ(array, QByteArray("\xff\0A", 3));
    EXPECT_EQ(QByteArrayToVectorByte(array), bytes);
    // An empty vector must give a null array, which is stricter than an empty one.
    EXPECT_TRUE(VectorByteToQByteArray({}).isNull());
}

struct AvTimeCase
{
    int64_t avTime;
    QTime time;
};

class AvTimeToTime : public ::testing::TestWithParam<AvTimeCase>
{
};

TEST_P(AvTimeToTime, WrapsAroundMidnight)
{
    // Microseconds are cut to milliseconds towards zero before the day wraps: -999 becomes 0 and
    // stays at midnight, while -1000 becomes -1 ms and lands on 23:59:59.999.
    EXPECT_EQ(AvTimeToQTime(GetParam().avTime), GetParam().time) << GetParam().avTime;
}

// The LL suffix matters: 3,600,000,000 does not fit a 32-bit int.
constexpr int64_t hourUs = 3600LL * 1000000;

// The two limits mirror each other: the largest value leaves 04:00:54.775 after whole days, and
// the smallest leaves 24:00 minus that, 19:59:05.225.
INSTANTIATE_TEST_SUITE_P(Conversions, AvTimeToTime,
    ::testing::Values(AvTimeCase{0, QTime(0, 0)}, AvTimeCase{1500000, QTime(0, 0, 1, 500)},
        AvTimeCase{999, QTime(0, 0)}, AvTimeCase{-999, QTime(0, 0)}, AvTimeCase{-1000, QTime(23, 59, 59, 999)},
        AvTimeCase{25 * hourUs, QTime(1, 0)}, AvTimeCase{-25 * hourUs, QTime(23, 0)},
        // Beyond the range of a 32-bit count of milliseconds the day still wraps correctly.
        AvTimeCase{30LL * 24 * hourUs + 2 * hourUs + 3000, QTime(2, 0, 0, 3)},
        AvTimeCase{std::numeric_limits<int64_t>::max(), QTime(4, 0, 54, 775)},
        AvTimeCase{std::numeric_limits<int64_t>::min(), QTime(19, 59, 5, 225)}));

TEST(Conversions, TimeToAvTime)
{
    EXPECT_EQ(QTimeToAvTime(QTime(1, 2, 3, 4)), 3723004000LL);
    EXPECT_EQ(QTimeToAvTime(QTime(0, 0)), 0);
    EXPECT_EQ(QTimeToAvTime(QTime(23, 59, 59, 999)), 86399999000LL);
    // An invalid QTime reports -1 for hour, minute, second and millisecond, so the sum is -(3600 +
    // 60 + 1) s - 1 ms = -3661.001 s.
    EXPECT_EQ(QTimeToAvTime(QTime()), -3661001000LL);
    EXPECT_EQ(AvTimeToQTime(QTimeToAvTime(QTime(13, 14, 15, 16))), QTime(13, 14, 15, 16));
}

TEST(Conversions, VersionsGoThroughTheVersionLibrary)
{
    const Zelvan::Core::Version version = VersionFromString(QStringLiteral("21.3.1"), QStringLiteral("."));
    EXPECT_EQ(version, VersionLib::VersionFromString("21.3.1", "."));
    EXPECT_EQ(version.majorNumber, 21);
    EXPECT_EQ(ShrinkVersionFromString("21.3.1.7", 2, "."), VersionLib::ShrinkVersionFromString("21.3.1.7", 2, "."));
    EXPECT_EQ(VersionToString(version, VersionLib::MajorMinorPatch, QString::fromUtf8(" \xE2\x80\xA2 ")),
        QString::fromUtf8("21 \xE2\x80\xA2 3 \xE2\x80\xA2 1"));

    for (const char* text : {"21.3.1.7", "21.3.0.0", "7.0"}) {
        const auto v = VersionFromString(text, ".");
        EXPECT_EQ(GenerateApplicationVisibleVersion(v), VersionToString(v, VersionLib::VersionToStringDetail(0), "."));
    }
    // The loop above only shows that two functions agree; this line pins the text itself, with the
    // trailing zeros dropped.
    EXPECT_EQ(GenerateApplicationVisibleVersion(VersionFromString("21.3.0.0", ".")), "21.3");
}

// The switch outlives a test, and SecureByDefault expects it to be on, so TearDown turns it on
// again even when a test has failed.
class LinkScheme : public ::testing::Test
{
protected:
    void TearDown() override { SetDefaultSslUsage(true); }
};

TEST_F(LinkScheme, SecureByDefault)
{
    EXPECT_TRUE(GetDefaultSslUsage());
    // The scheme is matched without regard to case, but the rest of the link keeps its capitals.
    EXPECT_EQ(ReplaceUrlProtocol("HTTP://Example.com/a"), "https://Example.com/a");
    EXPECT_EQ(ReplaceUrlProtocol("https://example.com/"), "https://example.com/");
    EXPECT_EQ(ReplaceUrlProtocol("see http://a.org and HtTp://b.org"), "see https://a.org and https://b.org");
    EXPECT_EQ(ReplaceUrlProtocol("ftp://example.com"), "ftp://example.com");
}

TEST_F(LinkScheme, PlainWhenSwitchedOff)
{
    SetDefaultSslUsage(false);
    EXPECT_FALSE(GetDefaultSslUsage());
    // Replacement reaches links nested in a query, not just the leading scheme.
    EXPECT_EQ(ReplaceUrlProtocol("https://a.org/?next=HTTPS://b.org"), "http://a.org/?next=http://b.org");
    EXPECT_EQ(ReplaceUrlProtocol("http://a.org"), "http://a.org");
}

TEST_F(LinkScheme, SwitchIsSafeAcrossThreads)
{
    std::thread writer([] {
        // The last round has i = 9999, which is odd, so the writer leaves the switch off and the
        // fixture has to restore it.
        for (int i = 0; i < 10000; ++i)
            SetDefaultSslUsage(i % 2 == 0);
    });
    for (int i = 0; i < 10000; ++i) {
        const QString link = ReplaceUrlProtocol("http://a.org");
        // Either scheme is right, depending on when the switch was read; a mixture or a damaged
        // link is not.
        ASSERT_TRUE(link == "http://a.org" || link == "https://a.org") << link.toStdString();
    }
    writer.join();
}
