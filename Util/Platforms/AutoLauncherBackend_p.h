#pragma once

// The two launchers, whose operations each platform's backend defines
// (Platforms/*/AutoLauncherImpl.cpp, Platforms/*/AutoLauncherTaskSchedulerImpl.cpp). They
// are reached through GetAutoLauncherImpl only.

#include <Util/AutoLauncher.h>

namespace Zelvan::Util {

// The "Registry" launcher.
class AutoLauncherImpl : public IAutoLauncher
{
public:
    bool IsInAutorun(const QString& name) override;
    bool AddToAutorun(const QString& name, const QString& programPath, const QStringList& arguments) override;
    bool RemoveFromAutorun(const QString& name) override;
    QStringList GetAutorunNames() override;
};

// The "TaskScheduler" launcher.
class AutoLauncherTaskSchedulerImpl : public IAutoLauncher
{
public:
    bool IsInAutorun(const QString& name) override;
    bool AddToAutorun(const QString& name, const QString& programPath, const QStringList& arguments) override;
    bool RemoveFromAutorun(const QString& name) override;
    QStringList GetAutorunNames() override;
};

} // namespace Zelvan::Util
