// The election by an flock()ed file and the channel as a local socket, both in a folder
// that only the user may enter; the peers' user read from the socket.
#include "Util/Platforms/SingleInstanceBackend_p.h"

#include "Util/Platforms/linux/X11Connection_p.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QWidget>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace Zelvan::Util::Backend {

class InstanceLock
{
public:
    explicit InstanceLock(int fd) : m_fd(fd) {}
    ~InstanceLock() { ::close(m_fd); } // which gives the lock back

    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

private:
    const int m_fd;
};

void InstanceLockDeleter::operator()(InstanceLock* lock) const
{
    delete lock;
}

namespace {

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Why `folder` is no place for the user's lock and socket; empty when it is one: a folder
// (not a link to one) of the user's own that nobody else may enter.
QString unfitness(const QString& folder)
{
    struct stat status = {};
    if (::lstat(QFile::encodeName(folder).constData(), &status) != 0)
        return QCoreApplication::translate("Zelvan::Util::SingleInstance", "Cannot use the folder %1: %2")
            .arg(folder, errnoText(errno));
    if (!S_ISDIR(status.st_mode) || status.st_uid != ::geteuid() || (status.st_mode & 077) != 0) {
        return QCoreApplication::translate(
            "Zelvan::Util::SingleInstance", "%1 is not a folder that only this user may enter")
            .arg(folder);
    }
    return QString();
}

// $XDG_RUNTIME_DIR, or else zqtutil-<uid> in the temporary folder, made private; the
// reason when neither will do.
std::optional<QString> privateFolder(QString& reason)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && unfitness(runtime).isEmpty())
        return runtime;
    const QString own = QDir::tempPath() + QStringLiteral("/zqtutil-%1").arg(::geteuid());
    // An existing one is checked like any other: someone else may have made it first.
    ::mkdir(QFile::encodeName(own).constData(), 0700);
    reason = unfitness(own);
    if (!reason.isEmpty())
        return std::nullopt;
    return own;
}

} // namespace

Election Elect(const QString& key)
{
    Election election;
    QString reason;
    const std::optional<QString> folder = privateFolder(reason);
    if (!folder) {
        election.failure = reason;
        return election;
    }
    // Any key gives a plain file name, of a length that leaves the socket's path room.
    const QString name = QStringLiteral("/zqtutil-%1")
                             .arg(QString::fromLatin1(
                                 QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex().left(32)));
    election.serverName = *folder + name + QStringLiteral(".socket");
    if (QFile::encodeName(election.serverName).size() >= int(sizeof(sockaddr_un::sun_path))) {
        election.failure =
            QCoreApplication::translate("Zelvan::Util::SingleInstance", "The path %1 is too long for a socket")
                .arg(election.serverName);
        return election;
    }
    const QByteArray lockPath = QFile::encodeName(*folder + name + QStringLiteral(".lock"));
    const int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        election.failure = QCoreApplication::translate("Zelvan::Util::SingleInstance", "Cannot open the lock %1: %2")
                               .arg(QFile::decodeName(lockPath), errnoText(errno));
        return election;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        election.lock.reset(new InstanceLock(fd));
        return election;
    }
    const int error = errno;
    ::close(fd);
    if (error != EWOULDBLOCK) {
        election.failure = QCoreApplication::translate("Zelvan::Util::SingleInstance", "Cannot take the lock %1: %2")
                               .arg(QFile::decodeName(lockPath), errnoText(error));
    }
    return election;
}

bool PrepareServer(QLocalServer& server, const QString& name)
{
    // The lock is this process's: a socket there is an earlier primary's, which ended.
    QLocalServer::removeServer(name);
    server.setSocketOptions(QLocalServer::UserAccessOption);
    return true;
}

bool PeerIsSameUser(const QLocalSocket& socket, bool)
{
    ucred credentials = {};
    socklen_t size = sizeof credentials;
    if (::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return false;
    return size == sizeof credentials && credentials.uid == ::geteuid();
}

void AllowForeground(const QLocalSocket&) {}

QString ActivationToken()
{
    const QString wayland = qEnvironmentVariable("XDG_ACTIVATION_TOKEN");
    return wayland.isEmpty() ? qEnvironmentVariable("DESKTOP_STARTUP_ID") : wayland;
}

namespace {

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return found;
}

// Ends the launch feedback of `startupId` (the startup notification protocol's "remove"
// message, in pieces of 20 bytes to the root window).
void endLaunchFeedback(xcb_connection_t* connection, xcb_window_t window, const QString& startupId)
{
    QByteArray quoted = startupId.toUtf8();
    quoted.replace('\\', "\\\\").replace('"', "\\\"");
    const QByteArray text = "remove: ID=\"" + quoted + "\"";
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_atom_t begin = atom(connection, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = atom(connection, "_NET_STARTUP_INFO");
    // The text and its terminating NUL.
    for (int offset = 0; offset <= text.size(); offset += 20) {
        xcb_client_message_event_t event = {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        event.window = window;
        event.type = offset == 0 ? begin : more;
        std::memcpy(event.data.data8, text.constData() + offset, size_t(std::min(20, int(text.size()) + 1 - offset)));
        xcb_send_event(connection, 0, screen->root, XCB_EVENT_MASK_PROPERTY_CHANGE, reinterpret_cast<char*>(&event));
    }
}

} // namespace

void PrepareActivation(QWidget* window, const QString& token)
{
    if (token.isEmpty())
        return;
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("wayland")) {
        // Qt 6 hands the variable to the compositor at the window's next activation.
        qputenv("XDG_ACTIVATION_TOKEN", token.toUtf8());
        return;
    }
    xcb_connection_t* const connection = QtX11Connection();
    if (!connection)
        return;
    // The window manager reads the launch's time from the id, which lets the window come
    // forward as the launch's own.
    const auto x11Window = xcb_window_t(window->window()->winId());
    const QByteArray id = token.toUtf8();
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, x11Window, atom(connection, "_NET_STARTUP_ID"),
        atom(connection, "UTF8_STRING"), 8, uint32_t(id.size()), id.constData());
    endLaunchFeedback(connection, x11Window, token);
    xcb_flush(connection);
}

} // namespace Zelvan::Util::Backend
