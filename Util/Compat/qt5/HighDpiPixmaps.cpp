#include "Util/Compat/HighDpiPixmaps_p.h"

#include <QCoreApplication>

namespace Zelvan::Util::Compat {

bool UsesHighDpiPixmaps()
{
    return QCoreApplication::testAttribute(Qt::AA_UseHighDpiPixmaps);
}

} // namespace Zelvan::Util::Compat
