#pragma once

/// @file
/// Spacers, repolishing and style hints for style-sheet driven widgets.

#include <Base/Widget/ZelvanWidgetExport.h>

class QFrame;
class QString;
class QWidget;

namespace Util {

/// An empty, invisible-to-the-mouse frame child of `parent` named `name`, to be sized and
/// placed in a layout to hold room open; null for a null parent.
ZELVANWIDGET_EXPORT QFrame* createSpacer(QWidget* parent, const QString& name);

/// Has the widget's style unpolish and polish it, so that changed object names and
/// dynamic properties take effect in the style sheet. Null does nothing.
ZELVANWIDGET_EXPORT void repolishWidget(QWidget* widget);

/// Stores `hint` in the widget's "styleHint" property and repolishes it, so that the
/// style sheet shows the hint at once. Null does nothing.
ZELVANWIDGET_EXPORT void applyStyleHint(QWidget* widget, const QString& hint);

} // namespace Util
