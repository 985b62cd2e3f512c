/*
 * Starts a program by fork and exec with one chosen descriptor leading into a pipe, then lets the
 * caller read its lines and collect its exit status. When the pipe or the fork fails, both members
 * stay at -1 and there is nothing to close or reap. m_pid is positive until waitForExit() reaps
 * the child, so the destructor signals only a process that is still its own to wait for.
 */
#include "support/ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ZQtUtilTest {

ChildProcess::ChildProcess(const std::vector<std::string>& arguments, int reportFd)
{
    int fds[2];
    if (arguments.empty() || pipe2(fds, O_CLOEXEC) != 0)
        return;
    // Taken before the fork: if the parent dies before prctl() takes effect, no signal comes, and
    // only a changed getppid() tells the child.
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return;
    }
    if (pid == 0) {
        // The program ends with the suite, even one that crashed or was cut short: a server
        // left running would keep the suite's output open, and CTest waiting for it.
        if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != parent)
            _exit(127);
        // dup2 clears close-on-exec on the copy the program keeps.
        if (dup2(fds[1], reportFd) < 0)
            _exit(127);
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    // With this copy left open, readLine() would never see the end of the pipe after the child
    // closed its own.
    close(fds[1]);
    m_pid = pid;
    m_reportRead = fds[0];
}

ChildProcess::~ChildProcess()
{
    if (m_reportRead >= 0)
        close(m_reportRead);
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        int status = 0;
        while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {}
    }
}

int ChildProcess::waitForExit(int timeoutMs)
{
    if (m_pid <= 0)
        return -1;
    constexpr int stepMs = 10;
    // Time is counted in steps, not measured: with a timeout of 25 the child is checked at 0, 10,
    // 20 and 30.
    for (int waited = 0;; waited += stepMs) {
        int status = 0;
        const pid_t ended = waitpid(m_pid, &status, WNOHANG);
        if (ended == m_pid) {
            m_pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        if ((ended < 0 && errno != EINTR) || waited >= timeoutMs)
            return -1;
        poll(nullptr, 0, stepMs);
    }
}

std::string ChildProcess::readLine(int timeoutMs)
{
    for (;;) {
        const std::size_t lineEnd = m_pending.find('\n');
        if (lineEnd != std::string::npos) {
            std::string line = m_pending.substr(0, lineEnd);
            m_pending.erase(0, lineEnd + 1);
            return line;
        }
        pollfd watched{m_reportRead, POLLIN, 0};
        const int ready = poll(&watched, 1, timeoutMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return {};
        char buffer[256];
        const ssize_t count = read(m_reportRead, buffer, sizeof buffer);
        if (count <= 0)
            return {};
        // One read may bring part of a line or several; what follows the first line end waits here
        // for later calls.
        m_pending.append(buffer, std::size_t(count));
    }
}

} // namespace ZQtUtilTest
