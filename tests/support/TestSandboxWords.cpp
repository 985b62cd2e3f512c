/*
 * Splits the ZQTUTIL_TEST_SANDBOX variable at whitespace and looks up "name=value" words in the
 * result, reading the environment anew at each call.
 */
#include "support/TestSandbox.h"

#include <cstdlib>
#include <sstream>

namespace ZQtUtilTest {

std::vector<std::string> sandboxWords()
{
    const char* sandbox = std::getenv("ZQTUTIL_TEST_SANDBOX");
    std::istringstream stream(sandbox ? sandbox : "");
    std::vector<std::string> words;
    for (std::string word; stream >> word;)
        words.push_back(word);
    return words;
}

std::string sandboxSetting(const std::string& name, const std::string& fallback)
{
    const std::string prefix = name + "=";
    for (const std::string& word : sandboxWords()) {
        // The first match wins, and "scale=" gives an empty string, not `fallback`.
        if (word.compare(0, prefix.size(), prefix) == 0)
            return word.substr(prefix.size());
    }
    return fallback;
}

} // namespace ZQtUtilTest
