#pragma once

/// @file
/// The call stack as text, for failure reports.

#include <Base/ZelvanBaseExport.h>

#include <string>

namespace Zelvan {

/// The call stack of the calling thread as readable text, one frame per line, innermost
/// first and without GetCallStack's own frame. Appended to the messages of the
/// exceptions the library throws so that a failure report says where it came from.
ZELVANBASE_EXPORT std::string GetCallStack();

} // namespace Zelvan
