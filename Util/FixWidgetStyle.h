#pragma once

/// @file
/// Preparing a widget tree for the host's style sheet.

#include <Util/ZQtUtilExport.h>

class QWidget;

/// The style fixer.
namespace Zelvan::Util::FixWidgetStyle {

/// Prepares a freshly built widget tree (typically a dialog before it is first shown) for
/// the host's style sheet, in one pass over `widget` and all its descendants:
/// - every popup menu, and the popup of every combo box, is marked "roundedEdges";
/// - every widget marked "roundedEdges" (by the host or just now) becomes translucent,
///   frameless and without drop shadow, so that the sheet can draw rounded corners;
/// - `widget` itself loses its context-help title-bar button (descendants keep theirs);
/// - each menu's own action without a name is named "action_" + the menu's name;
/// - the Ok, Cancel, Close, Yes, No and RestoreDefaults buttons of button boxes are named
///   "okButton", "cancelButton", ... when they have no name, Ok gets the "activeButton"
///   hint and RestoreDefaults "highlightedButton", and button boxes get a layout controller;
/// - menus and button-box buttons are repolished.
/// Null does nothing.
ZQTUTIL_EXPORT void Apply(QWidget* widget);

} // namespace Zelvan::Util::FixWidgetStyle
