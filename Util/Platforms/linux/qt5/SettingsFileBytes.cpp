#include "Util/Platforms/linux/SettingsFileBytes_p.h"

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
    const char* const bytes = data.constData() + from;
    // Through uchar, byte 0xE9 becomes unit 0x00E9; a signed char would widen to 0xFFE9.
    AppendKeyUnits(
        to - from, [bytes](qsizetype i) { return char16_t(uchar(bytes[i])); },
        [&](qsizetype first, int digits, bool* ok) {
            // QByteArray's own rules (blanks, a sign, "0x"), read from a buffer of its own.
            scratch.resize(digits);
            std::copy_n(bytes + first, digits, scratch.data());
            return scratch.toUShort(ok, 16);
        },
        key);
}

} // namespace Zelvan::Util::Internal
