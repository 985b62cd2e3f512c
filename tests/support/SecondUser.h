#pragma once

#include <QString>
#include <QStringList>

#include <sys/types.h>

namespace ZQtUtilTest {

// A second local user while it lives (useradd, which needs root), as whom a test runs a
// helper program; exists() is false where it cannot be added.
class SecondUser
{
public:
    SecondUser();
    ~SecondUser();

    SecondUser(const SecondUser&) = delete;
    SecondUser& operator=(const SecondUser&) = delete;

    bool exists() const { return m_uid != uid_t(-1); }
    uid_t uid() const { return m_uid; }
    gid_t gid() const { return m_gid; }
    // What starts a program as this user: the command to put before it.
    QStringList launcher() const;

private:
    const QString m_name;
    bool m_created = false;
    uid_t m_uid = uid_t(-1);
    gid_t m_gid = gid_t(-1);
};

} // namespace ZQtUtilTest
