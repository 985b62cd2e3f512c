#include "Util/Compat/FontDatabase_p.h"

#include <QFontDatabase>

namespace Zelvan::Util::Compat {

QStringList FontFamilies()
{
    return QFontDatabase().families();
}

QStringList ApplicationFontFamilies(int id)
{
    return QFontDatabase::applicationFontFamilies(id);
}

bool IsScalableFontFamily(const QString& family)
{
    return QFontDatabase().isScalable(family, QString());
}

bool SupportsThreadedFontRendering()
{
    // Deprecated in Qt 5.15, but still the question asked.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    return QFontDatabase::supportsThreadedFontRendering();
    // Acts at compile time, so it restores the warning state despite following the return.
    QT_WARNING_POP
}

} // namespace Zelvan::Util::Compat
