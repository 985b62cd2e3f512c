#include "Util/Platforms/StdStreamsBackend_p.h"

#include <windows.h>

namespace Zelvan::Util::Backend {

unsigned long StandardHandleId(StandardStream stream)
{
    return stream == StandardStream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE;
}

StandardHandleKind ClassifyStandardHandle(unsigned long handleId)
{
    const HANDLE handle = GetStdHandle(handleId);
    if (handle == INVALID_HANDLE_VALUE)
        return StandardHandleKind::Invalid;
    // FILE_TYPE_UNKNOWN also covers a null handle (a process without a console).
    const DWORD type = GetFileType(handle);
    if (type == FILE_TYPE_UNKNOWN)
        return StandardHandleKind::NotConsole;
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
