#include "Util/Compat/PatternValidator_p.h"

#include <QRegularExpressionValidator>

namespace Zelvan::Util::Compat {

QValidator* NewPatternValidator(const QString& pattern, QObject* parent)
{
    return new QRegularExpressionValidator(
        QRegularExpression(pattern, QRegularExpression::UseUnicodePropertiesOption), parent);
}

} // namespace Zelvan::Util::Compat
