#pragma once

#include <Util/ZQtUtilExport.h>

#include <QPoint>
#include <QRect>

class QDialog;
class QWidget;

/// @file
/// Dialog parents, the current screen, centring and rectangle conversions.

/// Parents for dialogs the application opens on its own initiative.
namespace Zelvan::Util::SpontaneousDialog {

/// Registers the application's main window (null clears it). The registration ends by
/// itself when the window is destroyed.
ZQTUTIL_EXPORT void SetMainWindow(QWidget* window);
/// The registered main window while it exists, otherwise QApplication::activeWindow()
/// (which may be null).
ZQTUTIL_EXPORT QWidget* GetMainWindow();
/// The active modal widget, else the active window, unless that one is deleted on close;
/// otherwise GetMainWindow(). May be null.
ZQTUTIL_EXPORT QWidget* findParent();

} // namespace Zelvan::Util::SpontaneousDialog

namespace Zelvan::Util {

/// The geometry of the first screen (in QGuiApplication::screens() order) that holds the
/// centre of `widget`'s frame; the primary screen's for a null widget or a centre outside
/// every screen.
ZQTUTIL_EXPORT QRect GetCurrentScreenRect(const QWidget* widget);

/// Shows `dialog` modal and centred on `window`'s top-level window (or, without one, on its
/// parent's top-level window, or else on its current screen), then runs it with exec().
/// Returns the exec() result; 0 for a null dialog.
ZQTUTIL_EXPORT int ExecDialogInCenterWindow(QDialog* dialog, QWidget* window);

/// The top-left position that centres `widget`'s frame on the screen of its parent widget
/// (on the primary screen for a widget without parent).
ZQTUTIL_EXPORT QPoint GetWidgetPosOnCurrentScreenCenter(const QWidget& widget);

/// `widget.rect()` in global (screen) coordinates.
ZQTUTIL_EXPORT QRect GetGlobalWidgetRect(const QWidget& widget);
/// `globalRect` in `widget`'s coordinates; the reverse of GetGlobalWidgetRect.
ZQTUTIL_EXPORT QRect GetWidgetRect(const QWidget& widget, const QRect& globalRect);

/// Nothing to do on the platforms built here; kept so that callers need no `#ifdef`.
ZQTUTIL_EXPORT void ApplyQmlWindowFocusWorkaround(QWidget* window, QWidget* focusWidget);

} // namespace Zelvan::Util
