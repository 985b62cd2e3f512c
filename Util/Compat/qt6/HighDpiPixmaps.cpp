#include "Util/Compat/HighDpiPixmaps_p.h"

namespace Zelvan::Util::Compat {

bool UsesHighDpiPixmaps()
{
    return true;
}

} // namespace Zelvan::Util::Compat
