#include "Util/Compat/FontDatabase_p.h"

#include <QFontDatabase>

namespace Zelvan::Util::Compat {

QStringList FontFamilies()
{
    return QFontDatabase::families();
}

QStringList ApplicationFontFamilies(int id)
{
    // Removing one application font makes Qt 6 forget the families of all the others until
    // the database is read again: have it read first.
    static_cast<void>(QFontDatabase::families());
    return QFontDatabase::applicationFontFamilies(id);
}

bool IsScalableFontFamily(const QString& family)
{
    return QFontDatabase::isScalable(family, QString());
}

bool SupportsThreadedFontRendering()
{
    return true;
}

} // namespace Zelvan::Util::Compat
