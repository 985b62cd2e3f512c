// Version texts of any shape: parsing never fails, and what is printed reads back the same.
#include "FuzzInput.h"

#include <Base/Version/Version.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace VersionLib = Zelvan::Core::Util;

// Cuts the input into a separator, two signed numbers and a text, then aborts, which the fuzzer
// reports as a crash, when a parsed or printed result breaks a rule.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    FuzzInput input(data, size);
    const std::string separator = input.bytes(4);
    const int count = input.number<int8_t>();
    const int detail = input.number<int8_t>();
    const std::string text = input.rest();

    const Zelvan::Core::Version version = VersionLib::VersionFromString(text, separator);
    for (int32_t number : {version.majorNumber, version.minorNumber, version.patchNumber, version.buildNumber}) {
        if (number < 0)
            std::abort();
    }
    const Zelvan::Core::Version shrunk = VersionLib::ShrinkVersionFromString(text, count, separator);
    // Four or more covers all four parts, so nothing may change; smaller counts, down to -128,
    // only have to return.
    if (count >= 4 && shrunk != version)
        std::abort();

    const std::string printed = VersionLib::VersionToString(version, detail, separator);
    // A digit in the separator would blur the parts: 1 and 2 joined by "0" give "102".
    const bool separatorIsPlain = !separator.empty()
        && std::none_of(separator.begin(), separator.end(), [](char c) { return std::isdigit((unsigned char)c); });
    // Printed anew with Full, as detail is an arbitrary number from the input.
    if (separatorIsPlain
        && VersionLib::VersionFromString(VersionLib::VersionToString(version, VersionLib::Full, separator), separator)
            != version)
        std::abort();
    // Must hold for negative details too.
    if (printed.empty())
        std::abort();
    return 0;
}
