#include "Util/Platforms/linux/SettingsFileBytes_p.h"

#include <QStringView>

#include <algorithm>

namespace Zelvan::Util::Internal {

namespace {

// The units of a key, as Qt 6 reads them once the key's bytes are decoded.
template <class Unit>
void AppendUnits(qsizetype size, Unit unit, QString& key)
{
    AppendKeyUnits(
        size, unit,
        [&](qsizetype first, int digits, bool* ok) {
            char16_t number[4];
            for (int d = 0; d < digits; ++d)
                number[d] = unit(first + d);
            return QStringView(number, digits).toUShort(ok, 16);
        },
        key);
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
        AppendUnits(
            size, [bytes](qsizetype i) { return char16_t(bytes[i]); }, key);
        return;
    }
    const QString decoded = QString::fromUtf8(bytes, size);
    AppendUnits(
        decoded.size(), [&decoded](qsizetype i) { return decoded[i].unicode(); }, key);
}

} // namespace Zelvan::Util::Internal
