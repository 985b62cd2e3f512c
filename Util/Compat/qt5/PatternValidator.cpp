#include "Util/Compat/PatternValidator_p.h"

#include <QRegExpValidator>

namespace Zelvan::Util::Compat {

QValidator* NewPatternValidator(const QString& pattern, QObject* parent)
{
    return new QRegExpValidator(QRegExp(pattern, Qt::CaseSensitive, QRegExp::RegExp), parent);
}

} // namespace Zelvan::Util::Compat
