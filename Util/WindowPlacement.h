#pragma once

#include <Util/ZQtUtilExport.h>

#include <QPoint>
#include <QRect>

class QDialog;
class QWidget;

/// @file
/// Dialog parents, the current screen, centring and rectangle conversions.
///
/// On Wayland a client is not told where its windows are, and the positions it asks for
/// are hints the compositor may ignore: there the screen of a window is the one the
/// compositor shows it on, and a dialog is centred by being transient for its window
/// (compositors place such dialogs over their window).

/// Parents for dialogs the application opens on its own initiative.
namespace Zelvan::Util::SpontaneousDialog {

/// Registers the application's main window (null clears it). The registration ends by
/// itself when the window is destroyed.
ZQTUTIL_EXPORT void SetMainWindow(QWidget* window);
/// The registered main window while it exists, otherwise QApplication::activeWindow()
/// (which may be null).
ZQTUTIL_EXPORT QWidget* GetMainWindow();
/// The active modal widget, else the active window, unless that one is deleted on close;
/// otherwise GetMainWindow(). May be null. A dialog given this parent is transient for
/// the parent's window, which on Wayland is what places it. (On Wayland the active window
/// is the one the compositor gave the keyboard to; there may be none.)
ZQTUTIL_EXPORT QWidget* findParent();

} // namespace Zelvan::Util::SpontaneousDialog

namespace Zelvan::Util {

/// The geometry of the first screen (in QGuiApplication::screens() order) that holds the
/// centre of `widget`'s frame; the primary screen's for a null widget or a centre outside
/// every screen. On Wayland: the geometry of the screen the compositor shows `widget`'s
/// window on; for a window not shown, the active window's screen, else the primary
/// screen (and the primary screen for a null widget).
ZQTUTIL_EXPORT QRect GetCurrentScreenRect(const QWidget* widget);

/// Shows `dialog` modal and centred on `window`'s top-level window (or, without one, on its
/// parent's top-level window, or else on its current screen), then runs it with exec().
/// With a `window`, the dialog is transient for its top-level window while it runs (its
/// own transient parent is given back afterwards): on Wayland that is what centres it.
/// Returns the exec() result; 0 for a null dialog.
ZQTUTIL_EXPORT int ExecDialogInCenterWindow(QDialog* dialog, QWidget* window);

/// The top-left position that centres `widget`'s frame on the screen of its parent widget
/// (GetCurrentScreenRect(); on the primary screen for a widget without parent). On Wayland
/// the position is a hint the compositor may ignore.
ZQTUTIL_EXPORT QPoint GetWidgetPosOnCurrentScreenCenter(const QWidget& widget);

/// `widget.rect()` in global (screen) coordinates.
ZQTUTIL_EXPORT QRect GetGlobalWidgetRect(const QWidget& widget);
/// `globalRect` in `widget`'s coordinates; the reverse of GetGlobalWidgetRect.
ZQTUTIL_EXPORT QRect GetWidgetRect(const QWidget& widget, const QRect& globalRect);

/// Nothing to do on the platforms built here; kept so that callers need no `#ifdef`.
ZQTUTIL_EXPORT void ApplyQmlWindowFocusWorkaround(QWidget* window, QWidget* focusWidget);

} // namespace Zelvan::Util
