#include "Base/OS/CoInitializer.h"

namespace Zelvan::Core {

// There is no COM here: the shell calls of this platform need no per-thread set-up.
CoInitializer::CoInitializer() = default;

CoInitializer::~CoInitializer() = default;

} // namespace Zelvan::Core
