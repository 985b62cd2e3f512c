#pragma once

/// @file
/// How the library reports misuse: exceptions with the throw location and the call stack.

#include <Util/ZQtUtilExport.h>

#include <boost/assert/source_location.hpp>

#include <string>

/// Throws std::logic_error with `text` (a std::string or a C string) from here. The library's
/// way of reporting misuse: the exception is thrown through boost::throw_exception with the
/// throw location attached (so it is caught as boost::wrapexcept<E>, E, std::exception or
/// boost::exception), and its message is the failure text, a line feed, then the call stack
/// of the throwing thread.
#define ZQTUTIL_THROW_LOGIC_ERROR(text) ::Zelvan::Util::ThrowLogicError((text), BOOST_CURRENT_LOCATION)
/// Throws std::invalid_argument with `text` from here, the same way as ZQTUTIL_THROW_LOGIC_ERROR.
#define ZQTUTIL_THROW_INVALID_ARGUMENT(text) ::Zelvan::Util::ThrowInvalidArgument((text), BOOST_CURRENT_LOCATION)

namespace Zelvan::Util {

/// What ZQTUTIL_THROW_LOGIC_ERROR calls: throws std::logic_error with `text` from `location`.
[[noreturn]] ZQTUTIL_EXPORT void ThrowLogicError(const std::string& text, const boost::source_location& location);
/// What ZQTUTIL_THROW_INVALID_ARGUMENT calls: throws std::invalid_argument with `text` from `location`.
[[noreturn]] ZQTUTIL_EXPORT void ThrowInvalidArgument(const std::string& text, const boost::source_location& location);

} // namespace Zelvan::Util
