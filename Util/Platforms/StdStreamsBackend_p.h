#pragma once

// What ConsoleOutputStream asks of the platform (Platforms/win or Platforms/linux).

#include <QByteArray>
#include <QString>

namespace Zelvan::Util::Backend {

enum class StandardStream { Input, Output, Error };

enum class StandardHandleKind {
    Invalid,    // the system refuses to name a handle
    Closed,     // closed, and nothing could take its place: a file opened later may get it
    Console,    // an interactive console
    NotConsole, // a file, a pipe, a device that is not a console, or no handle at all
};

// Names no standard handle on either platform (no output stream is descriptor 0, and the
// Windows identifiers are negative).
constexpr unsigned long s_noHandle = 0;

unsigned long StandardHandleId(StandardStream stream);
// Linux: a closed standard descriptor first gets the null device, so that no file the
// application opens later takes its number; Closed if that failed. Windows: Closed for a
// handle that is no longer valid (its value may be given to a file opened later).
StandardHandleKind ClassifyStandardHandle(unsigned long handleId);
// False if the console refused the text.
bool WriteConsoleText(unsigned long handleId, const QString& text);
// Never reports failure: a failed or short write is dropped, and a pipe without a reader
// does not end the process.
void WriteRedirectedBytes(unsigned long handleId, const QByteArray& bytes);

} // namespace Zelvan::Util::Backend
