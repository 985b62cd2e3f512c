#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace ZQtUtilTest {

// A program that runs on beside the test: the lines it writes to its standard output are
// read one at a time, and it ends when the test lets it go (closes its standard input, which
// the program waits for) or kills it. Killed on destruction.
class RunningProgram
{
public:
    RunningProgram(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment);
    ~RunningProgram();

    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    // Its next line, without the line end; empty if it ended first.
    QByteArray readLine();
    // Ends it at once, with no chance to clean up (SIGKILL; TerminateProcess on Windows).
    void kill();
    // Closes its standard input and waits for it to end; true if it exited with status 0.
    bool finish();

private:
    QProcess m_process;
};

} // namespace ZQtUtilTest
