#pragma once

// What ConsoleOutputStream asks of the platform (Platforms/win or Platforms/linux).

#include <QByteArray>
#include <QString>

namespace Zelvan::Util::Backend {

enum class StandardStream { Output, Error };

enum class StandardHandleKind {
    Invalid,    // the system refuses to name a handle
    Console,    // an interactive console
    NotConsole, // a file, a pipe, a device that is not a console, or no handle at all
};

unsigned long StandardHandleId(StandardStream stream);
StandardHandleKind ClassifyStandardHandle(unsigned long handleId);
// False if the console refused the text.
bool WriteConsoleText(unsigned long handleId, const QString& text);
// Never reports failure: a failed or short write is dropped.
void WriteRedirectedBytes(unsigned long handleId, const QByteArray& bytes);

} // namespace Zelvan::Util::Backend
