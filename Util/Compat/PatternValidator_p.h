#pragma once

// A pattern validator on whichever of Qt's two regular expression classes the Qt being
// built against has (the portable code's Qt 5/6 differences live in Compat/).

class QObject;
class QString;
class QValidator;

namespace Zelvan::Util::Compat {

// A validator that accepts texts matching the whole of `pattern` (case-sensitive, Perl-like
// syntax) and calls a text that typing could still complete Intermediate, owned by `parent`.
// Qt 5: a QRegExpValidator. Qt 6 removed QRegExp: a QRegularExpressionValidator, with
// Unicode properties so that \s and \w mean what they meant to QRegExp.
QValidator* NewPatternValidator(const QString& pattern, QObject* parent);

} // namespace Zelvan::Util::Compat
