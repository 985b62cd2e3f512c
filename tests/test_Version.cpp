/*
 * Tests reading a version of four numbers from a text, cutting it down to its first numbers and
 * printing it with a chosen detail and separator. Parsing and printing each run a table of rows
 * through one parameterised test, while shrinking uses direct calls. The last test sends a version
 * through printing and back through parsing.
 */
#include <Base/Version/Version.h>

#include <gtest/gtest.h>

#include <ostream>

using Zelvan::Core::Version;
namespace VersionLib = Zelvan::Core::Util;

namespace Zelvan::Core {
void PrintTo(const Version& v, std::ostream* os)
{
    *os << v.majorNumber << '.' << v.minorNumber << '.' << v.patchNumber << '.' << v.buildNumber;
}
} // namespace Zelvan::Core

struct ParseCase
{
    const char* text;
    const char* separator;
    Version expected;
};

class VersionParsing : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(VersionParsing, ReadsLeadingNumbers)
{
    const ParseCase& c = GetParam();
    EXPECT_EQ(VersionLib::VersionFromString(c.text, c.separator), c.expected) << "text: '" << c.text << "'";
}

INSTANTIATE_TEST_SUITE_P(Texts, VersionParsing,
    ::testing::Values(ParseCase{"21.3.1.7", ".", {21, 3, 1, 7}}, ParseCase{"21.3.1", ".", {21, 3, 1, 0}},
        ParseCase{"7.0", ".", {7, 0, 0, 0}}, ParseCase{"  7.2  ", ".", {7, 2, 0, 0}},
        ParseCase{"1.2.3.4.5", ".", {1, 2, 3, 4}}, ParseCase{"2.0-rc1.5", ".", {2, 0, 0, 0}},
        ParseCase{"3.x.4", ".", {3, 0, 0, 0}}, ParseCase{"21.", ".", {21, 0, 0, 0}},
        ParseCase{"beta", ".", {0, 0, 0, 0}}, ParseCase{"v1.2", ".", {0, 0, 0, 0}},
        ParseCase{"-1.2", ".", {0, 0, 0, 0}}, ParseCase{"", ".", {0, 0, 0, 0}},
        ParseCase{"2147483647.1", ".", {2147483647, 1, 0, 0}}, ParseCase{"1.2147483648.3", ".", {1, 0, 0, 0}},
        ParseCase{"99999999999999999999", ".", {0, 0, 0, 0}}, ParseCase{"5,6,7", ",", {5, 6, 7, 0}},
        ParseCase{"5::6::7", "::", {5, 6, 7, 0}}, ParseCase{"5.6", ",", {5, 0, 0, 0}},
        ParseCase{"12.34", "", {12, 0, 0, 0}}));

TEST(VersionShrinking, KeepsOnlyTheFirstNumbers)
{
    // The parentheses around the expected version keep the macro from splitting it at its commas.
    EXPECT_EQ(VersionLib::ShrinkVersionFromString("21.3.1.7", 2, "."), (Version{21, 3, 0, 0}));
    EXPECT_EQ(VersionLib::ShrinkVersionFromString("21.3.1.7", 1, "."), (Version{21, 0, 0, 0}));
    EXPECT_EQ(VersionLib::ShrinkVersionFromString("21.3.1.7", 4, "."), (Version{21, 3, 1, 7}));
    // A count beyond the range acts like the nearest limit: 9 keeps all four numbers, and -3 below
    // keeps none, just like 0.
    EXPECT_EQ(VersionLib::ShrinkVersionFromString("21.3.1.7", 9, "."), (Version{21, 3, 1, 7}));
    EXPECT_EQ(VersionLib::ShrinkVersionFromString("21.3.1.7", 0, "."), (Version{}));
    EXPECT_EQ(VersionLib::ShrinkVersionFromString("21.3.1.7", -3, "."), (Version{}));
}

struct PrintCase
{
    Version version;
    // A named level or any other int; 17 and -1 in the table print all four numbers.
    int detail;
    const char* separator;
    const char* expected;
};

class VersionPrinting : public ::testing::TestWithParam<PrintCase>
{
};

TEST_P(VersionPrinting, PrintsTheChosenNumbers)
{
    const PrintCase& c = GetParam();
    EXPECT_EQ(VersionLib::VersionToString(c.version, c.detail, c.separator), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Details, VersionPrinting,
    ::testing::Values(PrintCase{{21, 3, 1, 7}, VersionLib::Significant, ".", "21.3.1.7"},
        PrintCase{{21, 3, 1, 0}, VersionLib::Significant, ".", "21.3.1"},
        PrintCase{{21, 3, 0, 7}, VersionLib::Significant, ".", "21.3.0.7"},
        PrintCase{{21, 0, 0, 0}, VersionLib::Significant, ".", "21.0"},
        PrintCase{{}, VersionLib::Significant, ".", "0.0"}, PrintCase{{21, 3, 1, 7}, VersionLib::MajorOnly, ".", "21"},
        PrintCase{{21, 3, 1, 7}, VersionLib::MajorMinor, ".", "21.3"},
        PrintCase{{21, 3, 1, 7}, VersionLib::MajorMinorPatch, ".", "21.3.1"},
        PrintCase{{21, 3, 0, 0}, VersionLib::Full, ".", "21.3.0.0"}, PrintCase{{21, 3, 0, 0}, 17, ".", "21.3.0.0"},
        PrintCase{{21, 3, 0, 0}, -1, ".", "21.3.0.0"},
        PrintCase{{1, 2, 3, 0}, VersionLib::Significant, " - ", "1 - 2 - 3"},
        PrintCase{{-4, 2, 0, 0}, VersionLib::MajorMinor, ".", "-4.2"}));

TEST(VersionRoundTrip, PrintedFullVersionReadsBack)
{
    // Combines the largest number that parsing accepts with an inner zero.
    const Version version{2147483647, 0, 65535, 12};
    EXPECT_EQ(VersionLib::VersionFromString(VersionLib::VersionToString(version, VersionLib::Full, "."), "."), version);
}
