#include "Util/Platforms/linux/SettingsFileBytes.h"

#include <QStringView>

#include <algorithm>

namespace Zelvan::Util::Internal {

namespace {

char16_t UnitOf(char c)
{
    return char16_t(uchar(c));
}

char16_t UnitOf(QChar c)
{
    return c.unicode();
}

// The key's UTF-16 units, as Qt 6 reads them once the key's bytes are decoded.
template <class Unit>
void AppendKeyUnits(const Unit* units, qsizetype size, QString& key)
{
    for (qsizetype i = 0; i < size;) {
        const char16_t c = UnitOf(units[i]);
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
        const bool wide = UnitOf(units[i + 1]) == u'U';
        const qsizetype first = wide ? i + 2 : i + 1;
        const qsizetype digits = wide ? 4 : 2;
        bool ok = false;
        ushort code = 0;
        if (first + digits <= size) {
            char16_t number[4];
            for (qsizetype d = 0; d < digits; ++d)
                number[d] = UnitOf(units[first + d]);
            code = QStringView(number, digits).toUShort(&ok, 16);
        }
        if (!ok) {
            key += QLatin1Char('%');
            ++i;
            continue;
        }
        key += QChar(code);
        i = first + digits;
    }
}

} // namespace

bool ByteOrderMarkStartsFirstKey()
{
    return false;
}

QString ValueText(const char* bytes, int size, bool)
{
    return QString::fromUtf8(bytes, size);
}

void AppendKey(const QByteArray& data, int from, int to, QString& key, QByteArray&)
{
    const char* const bytes = data.constData() + from;
    const qsizetype size = to - from;
    // ASCII reads the same decoded or not, and costs no decoded copy.
    if (std::all_of(bytes, bytes + size, [](char c) { return uchar(c) < 0x80; })) {
        AppendKeyUnits(bytes, size, key);
        return;
    }
    const QString decoded = QString::fromUtf8(bytes, size);
    AppendKeyUnits(decoded.constData(), decoded.size(), key);
}

} // namespace Zelvan::Util::Internal
