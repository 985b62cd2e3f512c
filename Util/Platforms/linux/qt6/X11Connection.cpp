#include "Util/Platforms/linux/X11Connection_p.h"

#include <QGuiApplication>

namespace Zelvan::Util::Backend {

xcb_connection_t* QtX11Connection()
{
    // Null without an application object too, as on Qt 5.
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

} // namespace Zelvan::Util::Backend
