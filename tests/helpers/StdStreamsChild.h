#pragma once

namespace ZQtUtilTest {

// What zqtutil-test-std-streams-child writes: Latin with diacritics, Cyrillic, CJK and a
// character outside the Basic Multilingual Plane (a UTF-16 surrogate pair), no line end.
inline constexpr const char* kStreamsChildText = "Gr\xC3\xBC\xC3\x9F"
                                                 "e, \xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, "
                                                 "\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80";

} // namespace ZQtUtilTest
