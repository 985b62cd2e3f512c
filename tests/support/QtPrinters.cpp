/*
 * Writes Qt values as readable text for GoogleTest, one overload for each type.
 */
#include "support/QtPrinters.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>
#include <QTime>

#include <ostream>

// GoogleTest finds PrintTo by argument-dependent lookup, so the overloads must share the namespace
// of Qt's types.
QT_BEGIN_NAMESPACE

void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toUtf8().replace('\n', "\\n").replace('\t', "\\t").replace('\r', "\\r").toStdString() << '"';
}

void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << '{';
    // An empty list prints as {}, and a, b as {"a", "b"}.
    for (int i = 0; i < list.size(); ++i) {
        if (i > 0)
            *os << ", ";
        PrintTo(list[i], os);
    }
    *os << '}';
}

// Midnight is not null: it prints as 00:00:00.000.
void PrintTo(const QTime& time, std::ostream* os)
{
    *os << (time.isNull() ? std::string("null") : time.toString("hh:mm:ss.zzz").toStdString());
}

void PrintTo(const QJsonArray& array, std::ostream* os)
{
    *os << QJsonDocument(array).toJson(QJsonDocument::Compact).toStdString();
}

QT_END_NAMESPACE
