#pragma once

// Finding and naming the graphics adapter from sysfs, apart from the real /sys so that
// it can be given any folder and any id database.

#include <QString>
#include <QStringList>

namespace Zelvan::Util::Internal {

// The name of the first card (card0, card1, ... in number order) under `drmFolder` (the
// layout of /sys/class/drm) that has a device: a PCI device named from the first
// readable database of `pciIdsFiles` ("<vendor> <device>", with "Vendor xxxx" or
// "Device xxxx" standing in for a name the database lacks), another device by its
// driver's name. The empty text when no card has a device.
QString GraphicsAdapterName(const QString& drmFolder, const QStringList& pciIdsFiles);

} // namespace Zelvan::Util::Internal
