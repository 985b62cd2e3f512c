/*
 * Wraps QFontDatabase and keeps the ids of fonts added through it in one static set. Adding and
 * removing change that set only after Qt reports success. The family queries walk it to tell added
 * families from the rest, building their lists anew on each call.
 */
#include "Util/FontDatabase.h"

#include "Util/Compat/FontDatabase_p.h"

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
    return Compat::ApplicationFontFamilies(id);
}

QStringList FontDatabase::addedFontFamilies()
{
    QStringList families;
    for (const int id : s_addedFonts)
        families += Compat::ApplicationFontFamilies(id);
    // Two added files can carry the same family, such as its regular and bold faces.
    families.removeDuplicates();
    families.sort(Qt::CaseSensitive);
    return families;
}

QStringList FontDatabase::systemFontFamilies()
{
    QStringList families = Compat::FontFamilies();
    // Matches by exact name: with A, B, C listed and B added, A and C remain.
    for (const QString& added : addedFontFamilies())
        families.removeAll(added);
    return families;
}

QStringList FontDatabase::scalableFontFamilies()
{
    QStringList families = Compat::FontFamilies();
    // remove_if keeps the order of the families that stay; erase then cuts the leftover tail.
    families.erase(std::remove_if(families.begin(), families.end(),
                       [](const QString& family) { return !Compat::IsScalableFontFamily(family); }),
        families.end());
    return families;
}

bool FontDatabase::supportsThreadedFontRendering()
{
    return Compat::SupportsThreadedFontRendering();
}

} // namespace Zelvan::Util
