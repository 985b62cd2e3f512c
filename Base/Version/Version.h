#pragma once

/// @file
/// A four-number version and its text functions.

#include <Base/ZelvanBaseExport.h>

#include <cstdint>
#include <string>

namespace Zelvan::Core {

/// A version of up to four numbers, most significant first: 21.3.1.7 is major 21,
/// minor 3, patch 1, build 7. Missing numbers are 0.
struct Version
{
    int32_t majorNumber = 0; ///< The first number.
    int32_t minorNumber = 0; ///< The second number.
    int32_t patchNumber = 0; ///< The third number.
    int32_t buildNumber = 0; ///< The fourth number.

    /// True if all four numbers are equal.
    friend bool operator==(const Version& a, const Version& b)
    {
        return a.majorNumber == b.majorNumber && a.minorNumber == b.minorNumber && a.patchNumber == b.patchNumber
            && a.buildNumber == b.buildNumber;
    }
    /// The opposite of ==.
    friend bool operator!=(const Version& a, const Version& b) { return !(a == b); }
};

namespace Util {

/// How much of a version VersionToString prints. Significant prints major and minor,
/// then patch and build as far as the last one that is not 0 ("21.0", "21.3.1",
/// "21.3.0.7"); the others print exactly that many numbers. Any other value prints all four.
enum VersionToStringDetail : int {
    Significant = 0,
    MajorOnly = 1,
    MajorMinor = 2,
    MajorMinorPatch = 3,
    Full = 4,
};

/// Reads a version from text whose numbers are separated by `separator` (an empty
/// separator makes the whole text one number). Surrounding white space is ignored.
/// Reading stops at the first part that does not start with a decimal digit or whose
/// number does not fit a signed 32-bit int; a part with text after its digits ("3-rc1")
/// gives its digits and ends the reading. At most four numbers are read; whatever is not
/// read stays 0, so a text without a leading number gives 0.0.0.0. Never throws.
ZELVANBASE_EXPORT Version VersionFromString(const std::string& text, const std::string& separator);

/// VersionFromString, then only the first `count` numbers are kept and the others set to
/// 0: ("21.3.1.7", 2) gives 21.3.0.0; a count of 0 or less gives 0.0.0.0.
ZELVANBASE_EXPORT Version ShrinkVersionFromString(const std::string& text, int count, const std::string& separator);

/// Prints the numbers chosen by `detail` (a VersionToStringDetail value) in decimal,
/// joined by `separator`.
ZELVANBASE_EXPORT std::string VersionToString(const Version& version, int detail, const std::string& separator);

} // namespace Util

} // namespace Zelvan::Core
