#pragma once

#include <Util/AutoLauncher.h>

namespace Zelvan::Util {

// The "TaskScheduler" launcher (Util/Platforms/*/AutoLauncherTaskSchedulerImpl.cpp);
// reached through GetAutoLauncherImpl only.
class AutoLauncherTaskSchedulerImpl : public IAutoLauncher
{
public:
    bool IsInAutorun(const QString& name) override;
    bool AddToAutorun(const QString& name, const QString& programPath, const QStringList& arguments) override;
    bool RemoveFromAutorun(const QString& name) override;
    QStringList GetAutorunNames() override;
};

} // namespace Zelvan::Util
