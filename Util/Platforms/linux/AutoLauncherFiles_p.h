#pragma once

// The files that both Linux launchers keep their entries in.

#include <QByteArray>
#include <QString>

namespace Zelvan::Util::Backend {

// Writes `contents` to `path`, making its folder first, whole or not at all: written
// beside the file and renamed over it, so that a failed step leaves the file as it was.
// False if any step failed.
bool WriteWholeFile(const QString& path, const QByteArray& contents);

} // namespace Zelvan::Util::Backend
