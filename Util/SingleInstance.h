#pragma once

/// @file
/// One instance of an application per user, which later starts hand their arguments to.

#include <Util/ZQtUtilExport.h>

#include <QObject>
#include <QString>
#include <QStringList>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace Zelvan::Util {

/// Elects one process per user (and, on Windows, per session) among those made with the same
/// key: the primary. A later start finds itself secondary, hands its arguments and working
/// folder to the primary and usually exits; the primary receives them as a signal.
/// @code
///     int main(int argc, char** argv)
///     {
///         QApplication application(argc, argv);
///         Zelvan::Util::SingleInstance instance;   // the application's name, this user
///         if (!instance.isPrimary())
///             return instance.sendToPrimary(QApplication::arguments().mid(1)) ? 0 : 1;
///         MainWindow window;
///         QObject::connect(&instance, &Zelvan::Util::SingleInstance::received,
///             [&](const QStringList& arguments, const QString& workingFolder) {
///                 window.open(arguments, workingFolder);
///                 instance.raiseWindow(&window);
///             });
///         window.show();
///         return application.exec();
///     }
/// @endcode
///
/// The election is made once, by the constructor, with a lock that the system gives back
/// when its holder ends, even by a crash or a kill: two processes started at the same moment
/// never both become primary, and a primary that died never keeps the next start from
/// becoming one. Only the winner opens the channel, so a secondary that starts while the
/// primary is still opening it waits for it, within its timeout.
///
/// Only the same user reaches the primary: its channel lies where others cannot reach it,
/// and the primary drops any peer that runs as another user. A peer that sends anything but
/// a well-formed message, one over 4 MiB, or no whole message within 5 s is dropped without
/// holding up the primary's event loop, and the others are served meanwhile.
///
/// Linux: the lock is an flock()ed file and the channel a local socket, both in
/// $XDG_RUNTIME_DIR when it is a folder of the user's own that only the user may enter, or
/// else in the folder "zqtutil-<uid>" made private (0700) in QDir::tempPath(). A
/// folder that is a link, belongs to another user or lets others in is never used: the
/// instance then works alone (see errorString()). Inside a Flatpak sandbox the same holds:
/// its runtime folder is private to the application, so the instances of the sandboxed
/// application find each other there. The peers' user is read from the socket
/// (SO_PEERCRED).
///
/// Windows: the lock is a named mutex in the session's namespace and the channel a named
/// pipe, both named from the key, the user's SID and the session id; the pipe admits the
/// user alone (its DACL), and each side checks that the other's process runs as the user in
/// the same session. A secondary allows the primary to bring its window forward
/// (AllowSetForegroundWindow) before it sends.
///
/// Everything belongs to the thread that made the object, which must run an event loop for
/// received(); on Windows the mutex belongs to that thread, so make the object on the main
/// thread.
class ZQTUTIL_EXPORT SingleInstance : public QObject
{
    Q_OBJECT

public:
    /// Takes part in the election of `key`: instances of one key and user find each other,
    /// any other key stands alone. The default key is the application's name
    /// (QCoreApplication::applicationName(), the program's name unless set), so set the
    /// name before.
    explicit SingleInstance(const QString& key = QString(), QObject* parent = nullptr);
    /// Gives the lock back and closes the channel: the next start becomes primary.
    ~SingleInstance() override;

    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    /// True in the primary, and in an instance that could not take part in the election (it
    /// then works alone and receives nothing; errorString() says why).
    bool isPrimary() const;

    /// Why the instance works alone; empty when the election and the channel worked.
    QString errorString() const;

    /// Where the instances of the key meet, for diagnostics: the path of the primary's socket
    /// on Linux, the name of its pipe on Windows, as QLocalSocket::connectToServer() takes
    /// them; empty when the instance works alone.
    QString serverName() const;

    /// In a secondary: hands `arguments` and the working folder to the primary, waiting up
    /// to `timeoutMs` for it to confirm. True once it confirmed; false in the primary, when
    /// no primary answered in time (one that hangs, or one that has just ended), or when the
    /// arguments are over 4 MiB. A primary that confirmed late, after the timeout, may still
    /// get them. With it go the desktop's activation token (Linux: XDG_ACTIVATION_TOKEN on
    /// Wayland, DESKTOP_STARTUP_ID on X11), for raiseWindow().
    bool sendToPrimary(const QStringList& arguments, int timeoutMs = 5000);

    /// In the primary: shows `window` (restored if minimised), raises it and activates it,
    /// with what the secondary last handed over, so that the desktop lets it come forward:
    /// on Windows the permission the secondary gave; on Wayland its activation token (Qt 6
    /// hands XDG_ACTIVATION_TOKEN to the compositor; Qt 5 cannot); on X11 its startup id,
    /// set as the window's _NET_STARTUP_ID, whose launch feedback is ended.
    void raiseWindow(QWidget* window);

Q_SIGNALS:
    /// In the primary, on its thread: a secondary sent `arguments`, from `workingFolder`.
    void received(const QStringList& arguments, const QString& workingFolder);

private:
    class Impl;
    // A plain pointer, deleted by the destructor: a standard-library member of an exported
    // class has no DLL interface (MSVC's C4251).
    Impl* const m_impl;
};

} // namespace Zelvan::Util
