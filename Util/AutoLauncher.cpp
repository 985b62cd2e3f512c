#include "Util/AutoLauncher.h"

#include "Util/Platforms/AutoLauncherBackend_p.h"

namespace Zelvan::Util {

// Out of line, so the exported interface's destructor is compiled here.
IAutoLauncher::~IAutoLauncher() = default;

std::shared_ptr<IAutoLauncher> GetAutoLauncherImpl(AutoLauncherImplType type)
{
    if (type == AutoLauncherImplType::TaskScheduler)
        return std::make_shared<AutoLauncherTaskSchedulerImpl>();
    return std::make_shared<AutoLauncherImpl>();
}

} // namespace Zelvan::Util
