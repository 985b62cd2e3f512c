#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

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

} // namespace ZQtUtilTest
