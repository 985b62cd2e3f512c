#include "Util/FontDatabase.h"

#include <QFontDatabase>

#include <algorithm>

namespace Zelvan::Util {

std::set<int> FontDatabase::s_addedFonts;

int FontDatabase::addApplicationFont(const QString& fileName)
{
    const int id = QFontDatabase::addApplicationFont(fileName);
    if (id != -1)
        s_addedFonts.insert(id);
    return id;
}

bool FontDatabase::removeApplicationFont(int id)
{
    const bool removed = QFontDatabase::removeApplicationFont(id);
    if (removed)
        s_addedFonts.erase(id);
    return removed;
}

QStringList FontDatabase::applicationFontFamilies(int id)
{
    return QFontDatabase::applicationFontFamilies(id);
}

QStringList FontDatabase::addedFontFamilies()
{
    QStringList families;
    for (const int id : s_addedFonts)
        families += QFontDatabase::applicationFontFamilies(id);
    families.removeDuplicates();
    families.sort(Qt::CaseSensitive);
    return families;
}

QStringList FontDatabase::systemFontFamilies()
{
    QStringList families = QFontDatabase().families();
    for (const QString& added : addedFontFamilies())
        families.removeAll(added);
    return families;
}

QStringList FontDatabase::scalableFontFamilies()
{
    const QFontDatabase database;
    QStringList families = database.families();
    families.erase(std::remove_if(families.begin(), families.end(),
                       [&database](const QString& family) { return !database.isScalable(family, QString()); }),
        families.end());
    return families;
}

bool FontDatabase::supportsThreadedFontRendering()
{
    // Deprecated in Qt 5.15, but still the question this front answers.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    return QFontDatabase::supportsThreadedFontRendering();
    QT_WARNING_POP
}

} // namespace Zelvan::Util
