/*
 * Throws through the two failure macros and takes the caught exception apart: what() is split at
 * its first line feed into the given text and the call stack, while file, line and function come
 * from the Boost error information. Small throwing functions give the tests a known function name
 * and line to compare with.
 */
#include <Util/Failure.h>

#include <QString>
#include <QSysInfo>

#include <boost/exception/get_error_info.hpp>
#include <boost/throw_exception.hpp>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

int s_throwLine = 0;

[[noreturn]] void refuseArgument()
{
    // Names the line of the macro call, so the call has to stay directly below.
    s_throwLine = __LINE__ + 1;
    ZQTUTIL_THROW_INVALID_ARGUMENT("Invalid output stream");
}

[[noreturn]] void refuseUse()
{
    ZQTUTIL_THROW_LOGIC_ERROR("Failed to connect signal and slot");
}

// The message without the call stack, and the call stack.
std::pair<std::string, std::string> splitMessage(const std::exception& e)
{
    const std::string what = e.what();
    const std::size_t lineFeed = what.find('\n');
    // Without a line feed the whole message is text and the stack is empty.
    if (lineFeed == std::string::npos)
        return {what, {}};
    return {what.substr(0, lineFeed), what.substr(lineFeed + 1)};
}

} // namespace

TEST(Failure, InvalidArgumentCarriesTextCallStackAndLocation)
{
    try {
        refuseArgument();
    } catch (const boost::wrapexcept<std::invalid_argument>& e) {
        const auto [text, stack] = splitMessage(e);
        EXPECT_EQ(text, "Invalid output stream");
        // Frames always; their names where the stack reader understands the build's debug
        // information (Windows' debugging engine reads PDB files, which MinGW does not write).
        EXPECT_EQ(stack.rfind(" 0# ", 0), 0u) << stack;
        if (QSysInfo::productType() != QLatin1String("windows")) {
            EXPECT_NE(stack.find("InvalidArgumentCarriesTextCallStackAndLocation"), std::string::npos) << stack;
        }

        // Asserted because the checks below dereference what get_error_info() returns, which is
        // null for missing information.
        ASSERT_NE(boost::get_error_info<boost::throw_file>(e), nullptr);
        EXPECT_STREQ(*boost::get_error_info<boost::throw_file>(e), "tests/test_Failure.cpp");
        EXPECT_EQ(*boost::get_error_info<boost::throw_line>(e), s_throwLine);
        EXPECT_NE(
            std::string(*boost::get_error_info<boost::throw_function>(e)).find("refuseArgument"), std::string::npos);
        return;
    }
    FAIL() << "nothing thrown";
}

TEST(Failure, LogicErrorIsCaughtByEveryBase)
{
    // The same throw has to match four handlers, so the thrown type derives from both
    // std::logic_error and boost::exception.
    EXPECT_THROW(refuseUse(), boost::wrapexcept<std::logic_error>);
    EXPECT_THROW(refuseUse(), std::logic_error);
    EXPECT_THROW(refuseUse(), std::exception);
    EXPECT_THROW(refuseUse(), boost::exception);
    try {
        refuseUse();
    } catch (const std::logic_error& e) {
        EXPECT_EQ(splitMessage(e).first, "Failed to connect signal and slot");
        EXPECT_FALSE(splitMessage(e).second.empty());
    }
}
