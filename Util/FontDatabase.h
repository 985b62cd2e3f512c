#pragma once

/// @file
/// The font database, telling application fonts from the system's.

#include <Util/ZQtUtilExport.h>

#include <QString>
#include <QStringList>

#include <set>

namespace Zelvan::Util {

/// QFontDatabase, remembering which application fonts were added through it, so that the
/// families of those fonts can be told apart from the rest of the database (the system's).
/// GUI thread only: the record has no lock.
class ZQTUTIL_EXPORT FontDatabase
{
public:
    FontDatabase() = delete;

    /// Adds the font file and records its identifier. Returns -1, and records nothing, if
    /// Qt cannot load the file.
    static int addApplicationFont(const QString& fileName);
    /// Removes the font and returns Qt's answer (false for an identifier Qt never gave out);
    /// the record forgets `id` only on true.
    static bool removeApplicationFont(int id);
    /// The families of one application font; empty for an unknown identifier.
    static QStringList applicationFontFamilies(int id);

    /// The families of the fonts added through this class, each once, sorted case-sensitively.
    static QStringList addedFontFamilies();
    /// Every family of the database, in Qt's order, except those of addedFontFamilies() (also
    /// when the system has a family of the same name).
    static QStringList systemFontFamilies();
    /// Every scalable family of the database, in Qt's order, added fonts included.
    static QStringList scalableFontFamilies();

    /// QFontDatabase::supportsThreadedFontRendering(): whether fonts may be used outside
    /// the GUI thread. Qt 6 removed that call, since fonts always may be used there: built
    /// against Qt 6, true.
    static bool supportsThreadedFontRendering();

private:
    static std::set<int> s_addedFonts;
};

} // namespace Zelvan::Util
