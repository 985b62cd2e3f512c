/*
 * Builds QSettings "@Variant(...)" texts from big-endian type IDs, counts and payload, escaped
 * byte by byte.
 */
#include "support/SerializedValues.h"

#include <QMetaType>

namespace ZQtUtilTest {

namespace {

// QSettings' escapes for bytes of QDataStream data.
QByteArray Escaped(const QByteArray& bytes)
{
    QByteArray text;
    // Hex digits are not padded: a count of 1 becomes \x0\x0\x0\x1.
    for (const char byte : bytes)
        text += "\\x" + QByteArray::number(uchar(byte), 16);
    return text;
}

QByteArray BigEndian(quint32 value)
{
    const char bytes[] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    return QByteArray(bytes, int(sizeof bytes));
}

} // namespace

QByteArray SerializedClaimedList(quint32 count)
{
    return "@Variant(" + Escaped(BigEndian(QMetaType::QVariantList) + BigEndian(count)) + ")";
}

QByteArray SerializedNestedLists(int depth)
{
    const QByteArray level = Escaped(BigEndian(QMetaType::QVariantList) + BigEndian(1));
    // "Yes" is three UTF-16 units, so its length is 6 bytes; the explicit size keeps the zero
    // bytes.
    const QByteArray text = Escaped(BigEndian(QMetaType::QString) + BigEndian(6) + QByteArray("\0Y\0e\0s", 6));
    return "@Variant(" + level.repeated(depth) + text + ")";
}

} // namespace ZQtUtilTest
