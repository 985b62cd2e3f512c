#pragma once

// Where the QSettings of Qt 5 and of Qt 6 read the bytes of their INI files differently;
// the build picks the source of the Qt it is built against (qt5/, qt6/, beside the backend,
// since platform code stays in its platform's folder).

#include <QByteArray>
#include <QString>

namespace Zelvan::Util::Internal {

// Whether a UTF-8 byte order mark that begins a file is read as the start of the first
// key of the general part (Qt 5, which then never finds that key) or skipped (Qt 6).
bool ByteOrderMarkStartsFirstKey();

// A run of plain bytes of a value as text: Latin-1, or UTF-8 in a file that began with a
// byte order mark (Qt 5); UTF-8 (Qt 6).
QString ValueText(const char* bytes, int size, bool byteOrderMark);

// Appends the key or group name between `from` and `to`: "\" is the group separator,
// "%XX" and "%UXXXX" are characters by their hexadecimal code (read by the rules of Qt's
// number reading), the other bytes Latin-1 each (Qt 5) or UTF-8 (Qt 6). `scratch` is a
// buffer kept from one call to the next.
void AppendKey(const QByteArray& data, int from, int to, QString& key, QByteArray& scratch);

// The escapes of a key, the same for both: `unit(i)` is its i-th unit (a byte, or a UTF-16
// unit), `readHex(first, digits, &ok)` the number written by `digits` units from `first`.
template <class Unit, class ReadHex>
void AppendKeyUnits(qsizetype size, Unit unit, ReadHex readHex, QString& key)
{
    for (qsizetype i = 0; i < size;) {
        const char16_t c = unit(i);
        if (c == u'\\') {
            key += QLatin1Char('/');
            ++i;
            continue;
        }
        if (c != u'%' || i == size - 1) {
            key += QChar(c);
            ++i;
            continue;
        }
        const qsizetype first = unit(i + 1) == u'U' ? i + 2 : i + 1;
        const int digits = first == i + 2 ? 4 : 2;
        bool ok = false;
        const ushort code = first + digits <= size ? readHex(first, digits, &ok) : 0;
        if (!ok) {
            key += QLatin1Char('%');
            ++i;
            continue;
        }
        key += QChar(code);
        i = first + digits;
    }
}

} // namespace Zelvan::Util::Internal
