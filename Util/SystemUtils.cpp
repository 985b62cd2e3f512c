/*
 * Puts a thin common layer over the platform backend for process, power and window requests. Power
 * actions pass a permission check before they start, and the widget functions reduce a widget to
 * its 32-bit window id before the backend sees it. The privacy functions answer with constants and
 * ask nothing.
 */
#include "Util/SystemUtils.h"

#include "Util/Platforms/SystemUtilsBackend_p.h"
#include "Util/WindowSystem_p.h"

#include <QCursor>
#include <QFileInfo>
#include <QWidget>

namespace Zelvan::Util {

namespace {

bool runPowerAction(Backend::PowerAction action)
{
    // The order matters: the short circuit keeps a refused action from being started, and on
    // Windows the check also enables the privilege that the start needs.
    return Backend::MayStartPowerAction(action) && Backend::StartPowerAction(action);
}

unsigned int windowIdOf(const QWidget* widget)
{
    // winId() creates the native window if there is none, so even a mere query can have that
    // effect.
    return static_cast<unsigned int>(widget->winId());
}

} // namespace

bool IsProcessRunning(unsigned long processId, const QString& executablePath)
{
    const QString program = Backend::ProcessExecutablePath(processId);
    // An unknown program is not the one asked for, even when that path is empty too.
    if (program.isEmpty())
        return false;
    // Relative paths resolve against this process's current directory, not that of the examined
    // one.
    return QFileInfo(program).absoluteFilePath() == QFileInfo(executablePath).absoluteFilePath();
}

bool HibernateSystem()
{
    return runPowerAction(Backend::PowerAction::Hibernate);
}

bool TurnOffSystem()
{
    return runPowerAction(Backend::PowerAction::PowerOff);
}

bool CanHibernateSystem()
{
    return Backend::MayStartPowerAction(Backend::PowerAction::Hibernate);
}

bool CanTurnOffSystem()
{
    return Backend::MayStartPowerAction(Backend::PowerAction::PowerOff);
}

AccessStatus IsPrivacyAccessGranted(PrivacyType)
{
    return AccessStatus::NotApplicable;
}

bool RequestPrivacyAccess(PrivacyType)
{
    return false;
}

void* RealWindowIdFromWId(unsigned int windowId)
{
    // Widening to pointer size first leaves the upper half zero on 64-bit builds.
    return reinterpret_cast<void*>(static_cast<quintptr>(windowId));
}

bool getIgnoresMouseEvents(const QWidget* widget)
{
    return widget && Backend::InputPassesThrough(windowIdOf(widget));
}

void setIgnoresMouseEvents(unsigned int windowId, bool ignore)
{
    Backend::SetInputPassesThrough(windowId, ignore);
}

void setIgnoresMouseEvents(QWidget* widget, bool ignore)
{
    // Compares with the window's actual state, not a remembered one, so changes made through the
    // id overload are noticed.
    if (widget && getIgnoresMouseEvents(widget) != ignore)
        Backend::SetInputPassesThrough(windowIdOf(widget), ignore);
}

void setHasShadow(unsigned int windowId, bool hasShadow)
{
    if (!hasShadow)
        Backend::RemoveDropShadow(windowId);
}

void setCursorPosition(int x, int y)
{
    // On Wayland Qt would only warn that it cannot.
    if (canSetCursorPosition())
        QCursor::setPos(x, y);
}

bool canSetCursorPosition()
{
    return CurrentWindowSystem() != WindowSystem::Wayland;
}

} // namespace Zelvan::Util
