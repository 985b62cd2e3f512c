#include "Util/Platforms/StdStreamsBackend_p.h"

#include <windows.h>

namespace Zelvan::Util::Backend {

unsigned long StandardHandleId(StandardStream stream)
{
    switch (stream) {
    case StandardStream::Input:
        return STD_INPUT_HANDLE;
    case StandardStream::Output:
        return STD_OUTPUT_HANDLE;
    case StandardStream::Error:
        break;
    }
    return STD_ERROR_HANDLE;
}

StandardHandleKind ClassifyStandardHandle(unsigned long handleId)
{
    const HANDLE handle = GetStdHandle(handleId);
    if (handle == INVALID_HANDLE_VALUE)
        return StandardHandleKind::Invalid;
    // A process without a console has a null handle, which no file ever gets: writes to it
    // fail until the application attaches a console or sets a handle.
    if (!handle)
        return StandardHandleKind::NotConsole;
    SetLastError(NO_ERROR);
    const DWORD type = GetFileType(handle);
    if (type == FILE_TYPE_UNKNOWN) {
        // A handle that was closed, or never valid in this process: its value may go to
        // the next file the application opens.
        return GetLastError() == NO_ERROR ? StandardHandleKind::NotConsole : StandardHandleKind::Closed;
    }
    // A character device is a console only if it has a console mode (NUL has none).
    DWORD mode = 0;
    if ((type & ~static_cast<DWORD>(FILE_TYPE_REMOTE)) == FILE_TYPE_CHAR && GetConsoleMode(handle, &mode))
        return StandardHandleKind::Console;
    return StandardHandleKind::NotConsole;
}

bool WriteConsoleText(unsigned long handleId, const QString& text)
{
    // The UTF-16 code units as they are: the console shows them whatever its code page.
    return WriteConsoleW(GetStdHandle(handleId), text.utf16(), static_cast<DWORD>(text.size()), nullptr, nullptr);
}

void WriteRedirectedBytes(unsigned long handleId, const QByteArray& bytes)
{
    DWORD written = 0;
    WriteFile(GetStdHandle(handleId), bytes.constData(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

} // namespace Zelvan::Util::Backend
