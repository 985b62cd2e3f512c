#pragma once

// Qt's own X11 connection. The backend's Qt 5/6 differences live beside it (qt5/, qt6/),
// since platform code stays in its platform's folder.

#include <xcb/xcb.h>

namespace Zelvan::Util::Backend {

// Qt's own connection to the X server, or null when the application does not run on X11.
// Qt 5 gives it through its X11 extras, Qt 6 through its native interface; the build picks
// the source of the Qt it is built against (qt5/, qt6/).
xcb_connection_t* QtX11Connection();

} // namespace Zelvan::Util::Backend
