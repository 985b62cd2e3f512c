#pragma once

class QObject;
class QString;
class QValidator;

namespace Zelvan::Util::Compat {

/// A validator that accepts texts matching the whole of `pattern` (case-sensitive, Perl-like
/// syntax) and calls a text that typing could still complete Intermediate, owned by `parent`.
/// Qt 5: a QRegExpValidator. Qt 6 removed QRegExp: a QRegularExpressionValidator, with
/// Unicode properties so that \s and \w mean what they meant to QRegExp.
QValidator* NewPatternValidator(const QString& pattern, QObject* parent);

} // namespace Zelvan::Util::Compat
