/*
 * Forks, runs the work in the child and carries its bytes back through a pipe, taking them as
 * valid only when the child exits with 0.
 */
#include "support/ForkedChild.h"

#include <sys/wait.h>
#include <unistd.h>

namespace ZQtUtilTest {

std::optional<QByteArray> RunInForkedChild(const std::function<QByteArray()>& work)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return std::nullopt;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        const QByteArray report = work();
        bool written = true;
        // A write may take only part of a large report, so the loop goes on from what was written.
        for (int done = 0; written && done < report.size();) {
            const ssize_t count = ::write(fds[1], report.constData() + done, std::size_t(report.size() - done));
            written = count > 0;
            done += written ? int(count) : 0;
        }
        // No destructors, no exit handlers: they belong to the test process.
        ::_exit(written ? 0 : 1);
    }
    ::close(fds[1]);
    QByteArray report;
    char buffer[4096];
    // Read to the end before waiting: a child whose report overfills the pipe blocks until it is
    // drained, and waitpid() first would hang both.
    for (ssize_t count; (count = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, int(count));
    ::close(fds[0]);
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return report;
}

} // namespace ZQtUtilTest
