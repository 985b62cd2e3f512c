#include "Util/Platforms/linux/SettingsFileBytes.h"

#include <algorithm>

namespace Zelvan::Util::Internal {

bool ByteOrderMarkStartsFirstKey()
{
    return true;
}

QString ValueText(const char* bytes, int size, bool byteOrderMark)
{
    return byteOrderMark ? QString::fromUtf8(bytes, size) : QString::fromLatin1(bytes, size);
}

void AppendKey(const QByteArray& data, int from, int to, QString& key, QByteArray& scratch)
{
    for (int i = from; i < to;) {
        const char c = data[i];
        if (c == '\\') {
            key += QLatin1Char('/');
            ++i;
            continue;
        }
        if (c != '%' || i == to - 1) {
            key += QLatin1Char(c);
            ++i;
            continue;
        }
        const bool wide = data[i + 1] == 'U';
        const int first = wide ? i + 2 : i + 1;
        const int digits = wide ? 4 : 2;
        bool ok = false;
        ushort code = 0;
        if (first + digits <= to) {
            // QByteArray's own rules (blanks, a sign, "0x"), read from a buffer of its own.
            scratch.resize(digits);
            std::copy_n(data.constData() + first, digits, scratch.data());
            code = scratch.toUShort(&ok, 16);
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

} // namespace Zelvan::Util::Internal
