/*
 * Converts versions between their four-number form and text. Both directions go through a
 * four-element array, so that loops can index the numbers, most significant first. Parsing fills a
 * zeroed array from the left and stops at the first part it cannot use, so the result is a valid
 * prefix followed by zeros. Shrinking is parsing plus zeroing the tail, and printing decides how
 * many numbers to show before joining them.
 */
#include "Base/Version/Version.h"

#include <array>
#include <cctype>
#include <limits>

namespace Zelvan::Core::Util {

namespace {

constexpr int maxNumbers = 4;

using Numbers = std::array<int32_t, maxNumbers>;

Numbers numbersOf(const Version& version)
{
    return {version.majorNumber, version.minorNumber, version.patchNumber, version.buildNumber};
}

Version versionOf(const Numbers& numbers)
{
    return {numbers[0], numbers[1], numbers[2], numbers[3]};
}

bool isDigit(char c)
{
    // Compared by range, so the result depends neither on the locale nor on the sign of char.
    return c >= '0' && c <= '9';
}

bool isSpace(char c)
{
    // The cast is needed because std::isspace is undefined for negative values, which a plain char
    // can hold.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

} // namespace

Version VersionFromString(const std::string& text, const std::string& separator)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isSpace(text[begin]))
        ++begin;
    while (end > begin && isSpace(text[end - 1]))
        --end;

    // Zeroed up front, since the loop below may stop early and leave the rest untouched.
    Numbers numbers{};
    std::size_t position = begin;
    for (int index = 0; index < maxNumbers && position < end; ++index) {
        int64_t value = 0;
        std::size_t digitsEnd = position;
        // The value is tested before another digit is added, so it stops growing once past the
        // 32-bit limit: it is at most 2147483647 * 10 + 9, far within int64_t.
        while (digitsEnd < end && isDigit(text[digitsEnd]) && value <= std::numeric_limits<int32_t>::max())
            value = value * 10 + (text[digitsEnd++] - '0');
        // No digit at all or too large a number ends the reading with this part left at 0: "1..2"
        // gives 1.0.0.0.
        if (digitsEnd == position || value > std::numeric_limits<int32_t>::max())
            break;
        numbers[index] = static_cast<int32_t>(value);

        // An empty separator would compare equal at any position, so it is ruled out first.
        const bool separatorFollows =
            !separator.empty() && digitsEnd < end && text.compare(digitsEnd, separator.size(), separator) == 0;
        if (!separatorFollows)
            break;
        // For "21.3" with ".", the digits end at 2 and the next part starts at 3. If the separator
        // reaches into the trimmed white space, position passes end and the loop stops.
        position = digitsEnd + separator.size();
    }
    return versionOf(numbers);
}

Version ShrinkVersionFromString(const std::string& text, int count, const std::string& separator)
{
    Numbers numbers = numbersOf(VersionFromString(text, separator));
    // A negative count is raised to 0 so that the index stays inside the array; a count of 4 or
    // more clears nothing.
    for (int index = count < 0 ? 0 : count; index < maxNumbers; ++index)
        numbers[index] = 0;
    return versionOf(numbers);
}

std::string VersionToString(const Version& version, int detail, const std::string& separator)
{
    const Numbers numbers = numbersOf(version);
    int printed = maxNumbers;
    if (detail == Significant) {
        while (printed > 2 && numbers[printed - 1] == 0)
            --printed;
    } else if (detail >= MajorOnly && detail < Full) {
        printed = detail;
    }

    std::string text;
    for (int index = 0; index < printed; ++index) {
        if (index > 0)
            text += separator;
        text += std::to_string(numbers[index]);
    }
    return text;
}

} // namespace Zelvan::Core::Util
