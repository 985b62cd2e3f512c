#pragma once

#include <Util/ZQtUtilExport.h>

#include <boost/assert/source_location.hpp>

#include <string>

// The library's way of reporting misuse: the exception is thrown through
// boost::throw_exception with the throw location attached (so it is caught as
// boost::wrapexcept<E>, E, std::exception or boost::exception), and its message is the
// failure text, a line feed, then the call stack of the throwing thread.
#define ZQTUTIL_THROW_LOGIC_ERROR(text) ::Zelvan::Util::ThrowLogicError((text), BOOST_CURRENT_LOCATION)
#define ZQTUTIL_THROW_INVALID_ARGUMENT(text) ::Zelvan::Util::ThrowInvalidArgument((text), BOOST_CURRENT_LOCATION)

namespace Zelvan::Util {

[[noreturn]] ZQTUTIL_EXPORT void ThrowLogicError(const std::string& text, const boost::source_location& location);
[[noreturn]] ZQTUTIL_EXPORT void ThrowInvalidArgument(const std::string& text, const boost::source_location& location);

} // namespace Zelvan::Util
