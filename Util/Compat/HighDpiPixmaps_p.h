#pragma once

// Whether pixmaps are drawn at the device pixel ratio of their window, as QIcon decides it
// (the portable code's Qt 5/6 differences live in Compat/).

namespace Zelvan::Util::Compat {

// Qt 5: only once the application has set Qt::AA_UseHighDpiPixmaps, without which QIcon
// hands out pixmaps of one device pixel per pixel. Qt 6: always.
bool UsesHighDpiPixmaps();

} // namespace Zelvan::Util::Compat
