#include "Util/Platforms/linux/ProcInfo_p.h"

#include <QList>

#include <cmath>
#include <limits>

namespace Zelvan::Util::Internal {

namespace {

// "key<spaces or tabs>: value" split at its first colon, both sides trimmed.
bool splitLine(const QByteArray& line, QByteArray& key, QByteArray& value)
{
    const int colon = line.indexOf(':');
    if (colon < 0)
        return false;
    key = line.left(colon).trimmed();
    value = line.mid(colon + 1).trimmed();
    return true;
}

} // namespace

QString CpuInfoValue(const QByteArray& cpuinfo, const QByteArray& key)
{
    QByteArray lineKey;
    QByteArray value;
    for (const QByteArray& line : cpuinfo.split('\n')) {
        // A blank line ends the first processor's block.
        if (line.trimmed().isEmpty())
            break;
        // A line without a colon leaves both buffers as the previous line set them, so the key may
        // be compared only after a successful split.
        if (splitLine(line, lineKey, value) && lineKey == key)
            return QString::fromUtf8(value);
    }
    return QString();
}

std::optional<unsigned int> RoundedMHz(const QString& value)
{
    bool ok = false;
    const double mhz = value.toDouble(&ok);
    // Written as !(mhz >= 0) so that NaN, which fails every comparison, is rejected along with
    // negatives.
    if (!ok || !(mhz >= 0) || mhz > std::numeric_limits<unsigned int>::max())
        return std::nullopt;
    return static_cast<unsigned int>(std::lround(mhz));
}

std::optional<unsigned long long> MemInfoBytes(const QByteArray& meminfo, const QByteArray& key)
{
    QByteArray lineKey;
    QByteArray value;
    for (const QByteArray& line : meminfo.split('\n')) {
        if (!splitLine(line, lineKey, value) || lineKey != key)
            continue;
        const QList<QByteArray> parts = value.simplified().split(' ');
        bool ok = false;
        const unsigned long long figure = parts.value(0).toULongLong(&ok);
        if (!ok)
            return std::nullopt;
        // "16 kB" gives 16384; a figure without a unit is returned unscaled.
        return parts.value(1) == "kB" ? figure * 1024 : figure;
    }
    return std::nullopt;
}

} // namespace Zelvan::Util::Internal
