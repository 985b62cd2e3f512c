/*
 * Finds the library's text catalogues in its Qt resources and loads the one fitting a locale.
 */
#include "Util/Translations.h"

#include <QTranslator>

namespace Zelvan::Util {

QString TranslationsFolder()
{
    return QStringLiteral(":/ZQtUtil/translations");
}

bool LoadTranslation(QTranslator& translator, const QLocale& locale)
{
    return translator.load(locale, QStringLiteral("zqtutil"), QStringLiteral("_"), TranslationsFolder());
}

} // namespace Zelvan::Util
