#include "Util/Platforms/linux/X11Connection_p.h"

#include <QX11Info>

namespace Zelvan::Util::Backend {

xcb_connection_t* QtX11Connection()
{
    return QX11Info::isPlatformX11() ? QX11Info::connection() : nullptr;
}

} // namespace Zelvan::Util::Backend
