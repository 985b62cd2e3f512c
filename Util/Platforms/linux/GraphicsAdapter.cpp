#include "Util/Platforms/linux/GraphicsAdapter_p.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace Zelvan::Util::Internal {

namespace {

// A sysfs id file holds "0x10de\n".
std::optional<unsigned int> readId(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    bool ok = false;
    // Base 16 accepts the "0x" prefix, and trimming drops the newline. Ids above four hex digits
    // are refused because hex4() and the database columns are four wide.
    const unsigned int id = file.readAll().trimmed().toUInt(&ok, 16);
    if (!ok || id > 0xffff)
        return std::nullopt;
    return id;
}

// Pads to the database's width: 0x2a becomes "002a". The digits are lower case and are compared
// byte for byte.
QByteArray hex4(unsigned int id)
{
    return QByteArray::number(id, 16).rightJustified(4, '0');
}

// "xxxx  Name" after `indent` tabs, with `id` as xxxx: the name, else nothing.
std::optional<QString> entryName(const QByteArray& line, int indent, const QByteArray& id)
{
    // Four digits and two spaces precede the name: with indent 1 the id is at 1 to 4, the spaces
    // at 5 and 6, the name from 7. The length test comes first, so the reads below stay within the
    // line.
    const int nameStart = indent + 6;
    if (line.size() <= nameStart || line.mid(indent, 4) != id || line.mid(indent + 4, 2) != "  ")
        return std::nullopt;
    for (int i = 0; i < indent; ++i) {
        if (line.at(i) != '\t')
            return std::nullopt;
    }
    return QString::fromUtf8(line.mid(nameStart).trimmed());
}

// Vendor and device names from the pci.ids format: a vendor line "xxxx  Name" followed by
// its devices, each "\txxxx  Name" (and their subsystems, indented deeper).
std::pair<QString, QString> pciNames(const QStringList& databases, unsigned int vendor, unsigned int device)
{
    for (const QString& path : databases) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray vendorId = hex4(vendor);
        const QByteArray deviceId = hex4(device);
        QString vendorName;
        while (!file.atEnd()) {
            const QByteArray line = file.readLine();
            // Until the vendor is found, device lines cannot match, as their first byte is a tab.
            // The vendor line itself is consumed here, so the device search starts on the line
            // after it.
            if (vendorName.isEmpty()) {
                if (const std::optional<QString> name = entryName(line, 0, vendorId))
                    vendorName = *name;
                continue;
            }
            if (line.startsWith('#') || line.trimmed().isEmpty())
                continue;
            if (!line.startsWith('\t'))
                break; // the next vendor: the device is not listed
            // A subsystem line has a second tab where the id should begin, so it does not match.
            if (const std::optional<QString> name = entryName(line, 1, deviceId))
                return {vendorName, *name};
        }
        // The first database that opens settles the answer, even if it lacks the vendor; later
        // ones are not tried.
        return {vendorName, QString()};
    }
    return {};
}

// With neither name known, ids 0x1af4 and 0x42 give "Vendor 1af4 Device 0042".
QString pciAdapterName(const QStringList& databases, unsigned int vendor, unsigned int device)
{
    auto [vendorName, deviceName] = pciNames(databases, vendor, device);
    if (vendorName.isEmpty())
        vendorName = QStringLiteral("Vendor ") + QString::fromLatin1(hex4(vendor));
    if (deviceName.isEmpty())
        deviceName = QStringLiteral("Device ") + QString::fromLatin1(hex4(device));
    return vendorName + ' ' + deviceName;
}

} // namespace

QString GraphicsAdapterName(const QString& drmFolder, const QStringList& pciIdsFiles)
{
    // Only "card<N>": "card0-HDMI-A-1" are its connectors, "renderD128" a second node of
    // the same device.
    static const QRegularExpression cardName(QStringLiteral("^card(\\d+)$"));
    std::vector<std::pair<unsigned int, QString>> cards;
    for (const QString& entry : QDir(drmFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System)) {
        const QRegularExpressionMatch match = cardName.match(entry);
        if (match.hasMatch())
            cards.emplace_back(match.captured(1).toUInt(), entry);
    }
    // Sorting by the number puts card2 before card10, which sorting by name would not.
    std::sort(cards.begin(), cards.end());

    for (const auto& card : cards) {
        const QString device = drmFolder + '/' + card.second + QStringLiteral("/device");
        const std::optional<unsigned int> vendorId = readId(device + QStringLiteral("/vendor"));
        const std::optional<unsigned int> deviceId = readId(device + QStringLiteral("/device"));
        if (vendorId && deviceId)
            return pciAdapterName(pciIdsFiles, *vendorId, *deviceId);
        // The link's last part is the driver's name: a target ending in "/drivers/vc4" gives
        // "vc4". A card without this link is passed over for the next.
        const QString driver = QFileInfo(device + QStringLiteral("/driver")).symLinkTarget();
        if (!driver.isEmpty())
            return QFileInfo(driver).fileName();
    }
    return QString();
}

} // namespace Zelvan::Util::Internal
