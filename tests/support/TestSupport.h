#pragma once

#include <QByteArray>
#include <QPoint>
#include <QString>
#include <QStringList>

class QDialog;
class QWidget;
class QWindow;

namespace ZQtUtilTest {

// A text unique to the running test ("Suite.Name"), for process-wide keys such as
// connection IDs, so that tests never see each other's state.
QString currentTestId();

// Every entry under `folder`, hidden ones included, as paths relative to it, sorted: a
// whole tree in one comparable value.
QStringList treeListing(const QString& folder);

// Creates the entries below `root`, with the folders they lie in: a name ending in "/" is
// a folder, any other an empty file. A failure fails the running test.
void createEntries(const QString& root, const QStringList& entries);

// Sets (or, with a null value, removes) an environment variable for its lifetime and
// puts the old value back afterwards: temporary HOME, XDG_* folders, PATH...
class ScopedEnvironmentVariable
{
public:
    ScopedEnvironmentVariable(const char* name, const QByteArray& value);
    ~ScopedEnvironmentVariable();

    ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
    ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

private:
    const char* m_name;
    bool m_wasSet;
    QByteArray m_oldValue;
};

// What Zelvan::Util::ExecDialogInCenterWindow(dialog, window) showed: where the dialog
// was and which window it was transient for once it ran modal and exposed, and exec()'s
// result: 7 when it got there (the run then ends it), -2 when it did not within 3 s.
struct CentredDialogRun
{
    int result = -1;
    QPoint position;
    QWindow* transientParent = nullptr;
};
CentredDialogRun execCentred(QDialog* dialog, QWidget* window);

} // namespace ZQtUtilTest
