#pragma once

// The font database's questions, asked of an instance on Qt 5 and of its statics on Qt 6,
// which turned the class into statics only. The portable code's Qt 5/6 differences live in
// Compat/; the Linux backend's own ones in Platforms/linux/qt5|qt6, beside that backend.

#include <QStringList>

namespace Zelvan::Util::Compat {

// Every family of the database, of all writing systems, in Qt's order.
QStringList FontFamilies();
// The families of application font `id`; empty for an unknown identifier.
QStringList ApplicationFontFamilies(int id);
// Whether `family` has a scalable style.
bool IsScalableFontFamily(const QString& family);
// Whether fonts may be used outside the GUI thread. Qt 6 removed the question: they always
// may there.
bool SupportsThreadedFontRendering();

} // namespace Zelvan::Util::Compat
