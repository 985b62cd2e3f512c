#pragma once

#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

namespace ZQtUtilTest {

// A helper program a test starts and reads report lines from while the test's own event
// loop goes on (so that objects of the test keep answering). It is killed on destruction.
class ReportingProcess
{
public:
    struct Options
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        QString workingFolder;
        QStringList launcher; // what starts the program, e.g. as another user
    };

    ReportingProcess(const QString& program, const QStringList& arguments);
    ReportingProcess(const QString& program, const QStringList& arguments, const Options& options);
    ~ReportingProcess();

    ReportingProcess(const ReportingProcess&) = delete;
    ReportingProcess& operator=(const ReportingProcess&) = delete;

    // The next line it wrote to its standard output, or "(none)" when none came in time.
    QString line(int timeoutMs = 15000);
    // The next line, read as a JSON object (empty if it is none).
    QJsonObject object(int timeoutMs = 15000);

    // Ends it at once, with no chance to clean up (SIGKILL; TerminateProcess on Windows).
    void kill();
    // Closes its standard input, which a program waiting for the end of it takes as the sign
    // to end, and waits for it; true if it exited with status 0.
    bool finish(int timeoutMs = 30000);
    // Stops every thread of the program, and lets them go on again.
    void suspend();
    void resume();

private:
    QProcess m_process;
};

} // namespace ZQtUtilTest
