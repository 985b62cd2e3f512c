#pragma once

#include <QStringList>

#include <iosfwd>

QT_BEGIN_NAMESPACE
class QJsonArray;
class QTime;

// How GoogleTest shows Qt values in failure messages: texts quoted with their line breaks
// and tabs escaped, lists in braces, times as hh:mm:ss.zzz, JSON compact.
void PrintTo(const QString& text, std::ostream* os);
void PrintTo(const QStringList& list, std::ostream* os);
void PrintTo(const QTime& time, std::ostream* os);
void PrintTo(const QJsonArray& array, std::ostream* os);
QT_END_NAMESPACE
