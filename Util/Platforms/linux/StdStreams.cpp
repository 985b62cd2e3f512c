#include "Util/Platforms/StdStreamsBackend_p.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace Zelvan::Util::Backend {

namespace {

// Blocks SIGPIPE on the calling thread while it lives, so that writing to a pipe whose
// reader has gone fails with EPIPE instead of ending the process, and takes back the
// SIGPIPE that such a write raised. The application's own disposition is never touched,
// a SIGPIPE that was pending before stays pending, and the mask is put back as it was.
class SigpipeBlock
{
public:
    SigpipeBlock()
    {
        sigemptyset(&m_sigpipe);
        sigaddset(&m_sigpipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &m_sigpipe, &m_previousMask);
        // Only a thread that blocked SIGPIPE already can have one pending.
        sigset_t pending;
        m_pendingBefore = sigismember(&m_previousMask, SIGPIPE) == 1 && sigpending(&pending) == 0
            && sigismember(&pending, SIGPIPE) == 1;
    }
    ~SigpipeBlock()
    {
        if (m_raised && !m_pendingBefore) {
            const timespec now{0, 0};
            while (sigtimedwait(&m_sigpipe, nullptr, &now) < 0 && errno == EINTR) {}
        }
        pthread_sigmask(SIG_SETMASK, &m_previousMask, nullptr);
    }
    SigpipeBlock(const SigpipeBlock&) = delete;
    SigpipeBlock& operator=(const SigpipeBlock&) = delete;

    void noteBrokenPipe() { m_raised = true; }

private:
    sigset_t m_sigpipe;
    sigset_t m_previousMask;
    bool m_pendingBefore = false;
    bool m_raised = false;
};

// write(2) until every byte is out: a pipe or a terminal may take a part at a time, and
// a signal may interrupt the call. False at the first real failure.
bool writeAll(int fd, const QByteArray& bytes)
{
    SigpipeBlock sigpipeBlock;
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = write(fd, data, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EPIPE)
                sigpipeBlock.noteBrokenPipe();
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

// Puts the null device on `fd` if it is closed, so that the next file the application
// opens does not get the number and the stream's text with it. Takes that number only,
// never another: false if `fd` stays closed, or was taken meanwhile by another thread.
bool occupyIfClosed(int fd)
{
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
        return true;
    const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null < 0)
        return false;
    if (null == fd) {
        // A standard descriptor, handed on to the programs the application starts.
        fcntl(fd, F_SETFD, 0);
        return true;
    }
    // open() took the lowest free number: a lower standard descriptor is closed too, and
    // the copy gets `fd` if nobody took it since.
    const int copy = null < fd ? fcntl(null, F_DUPFD, fd) : -1;
    close(null);
    if (copy == fd)
        return true;
    if (copy >= 0)
        close(copy);
    return false;
}

} // namespace

unsigned long StandardHandleId(StandardStream stream)
{
    switch (stream) {
    case StandardStream::Input:
        return STDIN_FILENO;
    case StandardStream::Output:
        return STDOUT_FILENO;
    case StandardStream::Error:
        break;
    }
    return STDERR_FILENO;
}

StandardHandleKind ClassifyStandardHandle(unsigned long handleId)
{
    const int fd = static_cast<int>(handleId);
    if (!occupyIfClosed(fd))
        return StandardHandleKind::Closed;
    return isatty(fd) ? StandardHandleKind::Console : StandardHandleKind::NotConsole;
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
