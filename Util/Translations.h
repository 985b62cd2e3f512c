#pragma once

#include <Util/ZQtUtilExport.h>

#include <QLocale>
#include <QString>

class QTranslator;

/// @file
/// The library's own catalogues of its user-visible texts (unit words, path messages,
/// dialog titles and labels), carried inside the library as Qt resources.

namespace Zelvan::Util {

/// The resource folder of the compiled catalogues, ":/ZQtUtil/translations", holding one
/// "zqtutil_<language>.qm" per language (for example to list the languages offered).
ZQTUTIL_EXPORT QString TranslationsFolder();

/// Loads the catalogue that best fits `locale` into `translator` (by QTranslator::load's
/// rules for its UI languages: "de_AT" finds "zqtutil_de"). False, with `translator` left
/// empty, when the library has no catalogue for any of those languages (English needs
/// none: it is the source language). Install the translator with
/// QCoreApplication::installTranslator before the texts are made.
ZQTUTIL_EXPORT bool LoadTranslation(QTranslator& translator, const QLocale& locale = QLocale());

} // namespace Zelvan::Util
