/*
 * Both reporting functions share one template, which appends the call stack to the text and passes
 * the caller's location on to Boost, so the exception names the place of misuse instead of this
 * helper.
 */
#include "Util/Failure.h"

#include <Base/Exception/CallStack.h>

#include <boost/throw_exception.hpp>

#include <stdexcept>

namespace Zelvan::Util {

namespace {

template <class Exception>
[[noreturn]] void throwWithCallStack(const std::string& text, const boost::source_location& location)
{
    boost::throw_exception(Exception(text + '\n' + GetCallStack()), location);
}

} // namespace

void ThrowLogicError(const std::string& text, const boost::source_location& location)
{
    throwWithCallStack<std::logic_error>(text, location);
}

void ThrowInvalidArgument(const std::string& text, const boost::source_location& location)
{
    throwWithCallStack<std::invalid_argument>(text, location);
}

} // namespace Zelvan::Util
