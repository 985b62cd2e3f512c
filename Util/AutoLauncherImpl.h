#pragma once

#include <Util/AutoLauncher.h>

namespace Zelvan::Util {

// The "Registry" launcher (Util/Platforms/*/AutoLauncherImpl.cpp); reached through
// GetAutoLauncherImpl only.
class AutoLauncherImpl : public IAutoLauncher
{
public:
    bool IsInAutorun(const QString& name) override;
    bool AddToAutorun(const QString& name, const QString& programPath, const QStringList& arguments) override;
    bool RemoveFromAutorun(const QString& name) override;
    QStringList GetAutorunNames() override;
};

} // namespace Zelvan::Util
