/*
 * Adds a local account for the object's lifetime and builds the setpriv command that runs a
 * program under it.
 */
#include "support/SecondUser.h"

#include <QProcess>

#include <pwd.h>
#include <unistd.h>

namespace ZQtUtilTest {

// The process ID keeps parallel runs apart: process 4321 adds "zqtutil4321".
SecondUser::SecondUser() : m_name(QString("zqtutil%1").arg(::getpid()))
{
    QProcess useradd;
    useradd.setProcessChannelMode(QProcess::MergedChannels);
    useradd.start("useradd", {"--no-create-home", "--no-user-group", "--shell", "/usr/sbin/nologin", m_name});
    m_created =
        useradd.waitForFinished(30000) && useradd.exitStatus() == QProcess::NormalExit && useradd.exitCode() == 0;
    // getpwnam() returns storage that later lookups overwrite, so both IDs are copied out at once.
    const passwd* entry = m_created ? ::getpwnam(m_name.toUtf8().constData()) : nullptr;
    if (entry) {
        m_uid = entry->pw_uid;
        m_gid = entry->pw_gid;
    }
}

SecondUser::~SecondUser()
{
    if (m_created)
        QProcess::execute("userdel", {m_name});
}

QStringList SecondUser::launcher() const
{
    return {"setpriv", "--reuid=" + QString::number(m_uid), "--regid=" + QString::number(m_gid), "--clear-groups"};
}

} // namespace ZQtUtilTest
