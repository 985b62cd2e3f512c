#pragma once

/// @file
/// A scope that keeps COM initialised on a thread (nothing where there is no COM).

#include <Base/ZelvanBaseExport.h>

namespace Zelvan::Core {

/// Keeps COM initialised (single-threaded apartment) on the calling thread while it
/// lives, for shell calls that need it. A thread that already runs COM in another mode
/// keeps it. Where there is no COM, it does nothing.
class ZELVANBASE_EXPORT CoInitializer
{
public:
    CoInitializer();
    ~CoInitializer();

    CoInitializer(const CoInitializer&) = delete;
    CoInitializer& operator=(const CoInitializer&) = delete;

private:
    [[maybe_unused]] bool m_mustUninitialize = false;
};

} // namespace Zelvan::Core
