#pragma once

// What the disc discovery asks of the platform (Platforms/win or Platforms/linux).

#include <QString>
#include <QStringList>

#include <optional>

namespace Zelvan::Util::Backend {

// The roots of the mounted drives, in the system's order, each listed once.
QStringList DriveRoots();
// Whether the absolute folder `path` is the root of a mounted volume although it has a
// parent folder (Linux mount points; on Windows only drive roots are, and they have none).
bool IsVolumeRoot(const QString& path);
// The label of the volume that holds `path`, if the system can tell it.
std::optional<QString> VolumeLabel(const QString& path);

} // namespace Zelvan::Util::Backend
