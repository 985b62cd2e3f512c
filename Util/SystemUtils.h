#pragma once

/// @file
/// Process checks, power-off and hibernation, privacy questions and native window helpers.
///
/// Window identifiers are Qt WId values (32 bits): a window handle on Windows, an X11 window
/// on X11, and on Wayland Qt's own number for one of the process's windows (a Wayland
/// client has no handles to other clients' windows). The window functions run on the GUI
/// thread and report nothing. On Linux, Qt's platform decides at run time how they act:
/// on X11 through the window's input shape, on Wayland through the input region of the
/// window's surface; on other platforms (offscreen) they have no effect and
/// getIgnoresMouseEvents is false.

#include <Util/ZQtUtilExport.h>

#include <QString>

class QWidget;

namespace Zelvan::Util {

/// The privacy-protected resources an application may ask for.
enum class PrivacyType {
    Camera,
    Microphone,
    ScreenCapture,
    Accessibility,
};

/// The answer to a privacy question. The platforms served here protect none of these
/// resources behind a permission, so the answer is always NotApplicable.
enum class AccessStatus {
    NotApplicable = 0, ///< the platform asks no permission for this resource
    NotDetermined,
    Denied,
    Restricted,
    Granted,
};

/// True if the process `processId` runs the program at `executablePath`: the program's
/// path as the system reports it (on Linux with every link resolved) and `executablePath`
/// are made absolute and compared exactly (letter case counts; links in `executablePath`
/// are not resolved). False when the process does not exist, has ended, or may not be
/// examined (on Windows only the right to query limited information is asked for, which
/// elevated processes and those of other users grant as well).
ZQTUTIL_EXPORT bool IsProcessRunning(unsigned long processId, const QString& executablePath);

/// Starts hibernating the machine, without asking the user; true if the system accepted
/// (it then goes on by itself). False when the process lacks the right (Windows: the
/// shutdown privilege cannot be enabled; Linux: the login manager on the system bus does
/// not answer "yes" to CanHibernate) or the call is refused.
ZQTUTIL_EXPORT bool HibernateSystem();
/// Starts powering off the machine, as HibernateSystem does hibernating (Linux: the login
/// manager's CanPowerOff must answer "yes").
ZQTUTIL_EXPORT bool TurnOffSystem();
/// Whether HibernateSystem() would get past that right check, without starting anything
/// (on Windows the privilege is enabled, as HibernateSystem does).
ZQTUTIL_EXPORT bool CanHibernateSystem();
/// Whether TurnOffSystem() would get past that right check, without starting anything.
ZQTUTIL_EXPORT bool CanTurnOffSystem();

/// Always AccessStatus::NotApplicable, for every type.
ZQTUTIL_EXPORT AccessStatus IsPrivacyAccessGranted(PrivacyType type);
/// Always false; nothing is shown to the user.
ZQTUTIL_EXPORT bool RequestPrivacyAccess(PrivacyType type);

/// The identifier as a native window handle: the same value as a pointer. On Wayland that
/// is Qt's window number, not a Wayland object.
ZQTUTIL_EXPORT void* RealWindowIdFromWId(unsigned int windowId);
/// Whether mouse input passes through the widget's native window to what lies below.
/// False for a null widget. Gives the widget a native window if it has none.
ZQTUTIL_EXPORT bool getIgnoresMouseEvents(const QWidget* widget);
/// Lets mouse input pass through the window, or stops it; writes the window's state
/// every time. On Windows the window gets the transparent extended style and the layered
/// one, without which Windows may not let clicks through; a window that was not layered
/// before is kept opaque, and loses both styles again when this is switched off (one that
/// was layered keeps that, and its opacity). On Wayland the window's surface gets an empty input region (and keeps it
/// when the window is hidden and shown again), or the whole surface back; an id that no
/// window of this process has changes nothing there.
ZQTUTIL_EXPORT void setIgnoresMouseEvents(unsigned int windowId, bool ignore);
/// The same on the widget's native window (created if it has none), written only when it
/// changes. Nothing for a null widget.
ZQTUTIL_EXPORT void setIgnoresMouseEvents(QWidget* widget, bool ignore);
/// With false, removes the drop shadow of the window's class (Windows: CS_DROPSHADOW,
/// shared by every window of that class). True changes nothing. X11 and Wayland windows
/// have no such style (the compositor, or Qt's own window decoration, draws shadows), so
/// nothing happens there.
ZQTUTIL_EXPORT void setHasShadow(unsigned int windowId, bool hasShadow);
/// Moves the mouse cursor to (x, y) in screen coordinates, where the platform lets a
/// program do so (canSetCursorPosition()); elsewhere nothing happens.
ZQTUTIL_EXPORT void setCursorPosition(int x, int y);
/// Whether setCursorPosition() can move the cursor here: false on Wayland, where only the
/// compositor moves the pointer; true elsewhere (offscreen moves Qt's own cursor).
ZQTUTIL_EXPORT bool canSetCursorPosition();

} // namespace Zelvan::Util
