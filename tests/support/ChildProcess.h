#pragma once

#include <string>
#include <vector>

namespace ZQtUtilTest {

// A program the tests start before (or without) a Qt application: reads the lines the
// child writes to a chosen descriptor, and terminates it on destruction.
class ChildProcess
{
public:
    // Starts `arguments[0]` (looked up on PATH) with the write end of a pipe as descriptor
    // `reportFd` in the child. Check isRunning() for failure.
    ChildProcess(const std::vector<std::string>& arguments, int reportFd);
    ~ChildProcess();

    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool isRunning() const { return m_pid > 0; }
    // The next line the child wrote to its report descriptor (without the line end), or
    // an empty text once it closed it or after `timeoutMs`.
    std::string readLine(int timeoutMs);
    // Waits up to `timeoutMs` for the child to end; its exit status, or -1 if it did not
    // end in time (it is then terminated on destruction) or did not exit normally.
    int waitForExit(int timeoutMs);

private:
    int m_pid = -1;
    int m_reportRead = -1;
    std::string m_pending;
};

} // namespace ZQtUtilTest
