#include "Util/Platforms/StdStreamsBackend_p.h"

#include <cerrno>
#include <unistd.h>

namespace Zelvan::Util::Backend {

namespace {

// write(2) until every byte is out: a pipe or a terminal may take a part at a time, and
// a signal may interrupt the call. False at the first real failure.
bool writeAll(int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = write(fd, data, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

} // namespace

unsigned long StandardHandleId(StandardStream stream)
{
    return stream == StandardStream::Output ? STDOUT_FILENO : STDERR_FILENO;
}

StandardHandleKind ClassifyStandardHandle(unsigned long handleId)
{
    // A closed descriptor is no terminal either: isatty answers false (EBADF).
    return isatty(static_cast<int>(handleId)) ? StandardHandleKind::Console : StandardHandleKind::NotConsole;
}

bool WriteConsoleText(unsigned long handleId, const QString& text)
{
    // Terminals here take UTF-8, the same bytes a redirected stream gets.
    return writeAll(static_cast<int>(handleId), text.toUtf8());
}

void WriteRedirectedBytes(unsigned long handleId, const QByteArray& bytes)
{
    writeAll(static_cast<int>(handleId), bytes);
}

} // namespace Zelvan::Util::Backend
