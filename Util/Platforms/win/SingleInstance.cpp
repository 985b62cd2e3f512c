// The election by a named mutex in the session's namespace and the channel as a named pipe,
// both named from the key, the user's SID and the session; the peers' user and session read
// from their processes.
#include "Util/Platforms/SingleInstanceBackend_p.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>

#include <windows.h>

#include <sddl.h>

#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

namespace Zelvan::Util::Backend {

namespace {

struct HandleCloser
{
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using UniqueHandle = std::unique_ptr<std::remove_pointer_t<HANDLE>, HandleCloser>;

// The user a process runs as and its session.
struct Identity
{
    std::vector<BYTE> sid; // a SID
    DWORD session = 0;
};

std::optional<Identity> identityOf(DWORD processId)
{
    Identity identity;
    if (!ProcessIdToSessionId(processId, &identity.session))
        return std::nullopt;
    const UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    HANDLE token = nullptr;
    if (!process || !OpenProcessToken(process.get(), TOKEN_QUERY, &token))
        return std::nullopt;
    const UniqueHandle tokenHandle(token);
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<BYTE> user(size);
    if (size == 0 || !GetTokenInformation(token, TokenUser, user.data(), size, &size))
        return std::nullopt;
    const PSID sid = reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid;
    identity.sid.assign(static_cast<const BYTE*>(sid), static_cast<const BYTE*>(sid) + GetLengthSid(sid));
    return identity;
}

const std::optional<Identity>& ownIdentity()
{
    static const std::optional<Identity> s_identity = identityOf(GetCurrentProcessId());
    return s_identity;
}

QString sidText(const std::vector<BYTE>& sid)
{
    wchar_t* text = nullptr;
    if (!ConvertSidToStringSidW(const_cast<BYTE*>(sid.data()), &text))
        return QString();
    const QString result = QString::fromWCharArray(text);
    LocalFree(text);
    return result;
}

} // namespace

namespace {

// The mutexes this process owns. A mutex lets the thread that owns it take it again, so
// another object of the same key in this process would win it too.
struct OwnedMutexes
{
    std::mutex guard;
    std::set<std::wstring> names;
};

OwnedMutexes& ownedMutexes()
{
    static OwnedMutexes s_owned;
    return s_owned;
}

} // namespace

class InstanceLock
{
public:
    InstanceLock(UniqueHandle mutex, std::wstring name) : m_mutex(std::move(mutex)), m_name(std::move(name)) {}
    ~InstanceLock()
    {
        ReleaseMutex(m_mutex.get());
        OwnedMutexes& owned = ownedMutexes();
        const std::lock_guard<std::mutex> lock(owned.guard);
        owned.names.erase(m_name);
    }

    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

private:
    const UniqueHandle m_mutex;
    const std::wstring m_name;
};

void InstanceLockDeleter::operator()(InstanceLock* lock) const
{
    delete lock;
}

Election Elect(const QString& key)
{
    Election election;
    const std::optional<Identity>& identity = ownIdentity();
    if (!identity) {
        election.failure = QCoreApplication::translate(
            "Zelvan::Util::SingleInstance", "The user of this process is unknown (error %1)")
                               .arg(GetLastError());
        return election;
    }
    const QString scope = QStringLiteral("%1-%2").arg(sidText(identity->sid)).arg(identity->session);
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash((key + QLatin1Char('\n') + scope).toUtf8(), QCryptographicHash::Sha256)
            .toHex()
            .left(32));
    election.serverName = QStringLiteral("ZQtUtil-%1-%2").arg(scope, hash);
    // The session's namespace; a mutex left by a process that ended is abandoned, and
    // whoever waits for it next owns it.
    const std::wstring mutexName = (QStringLiteral("Local\\ZQtUtil-") + hash).toStdWString();
    UniqueHandle mutex(CreateMutexW(nullptr, FALSE, mutexName.c_str()));
    if (!mutex) {
        election.failure =
            QCoreApplication::translate("Zelvan::Util::SingleInstance", "Cannot open the mutex %1 (error %2)")
                .arg(QString::fromStdWString(mutexName))
                .arg(GetLastError());
        return election;
    }
    OwnedMutexes& owned = ownedMutexes();
    const std::lock_guard<std::mutex> lock(owned.guard);
    if (owned.names.count(mutexName))
        return election;
    const DWORD waited = WaitForSingleObject(mutex.get(), 0);
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED)
        return election;
    owned.names.insert(mutexName);
    election.lock.reset(new InstanceLock(std::move(mutex), mutexName));
    return election;
}

bool PrepareServer(QLocalServer& server, const QString&)
{
    // A DACL that admits this user alone.
    server.setSocketOptions(QLocalServer::UserAccessOption);
    return true;
}

bool PeerIsSameUser(const QLocalSocket& socket, bool peerIsServer)
{
    const auto pipe = reinterpret_cast<HANDLE>(socket.socketDescriptor());
    ULONG processId = 0;
    const BOOL known =
        peerIsServer ? GetNamedPipeServerProcessId(pipe, &processId) : GetNamedPipeClientProcessId(pipe, &processId);
    if (!known)
        return false;
    const std::optional<Identity> peer = identityOf(processId);
    const std::optional<Identity>& own = ownIdentity();
    return peer && own && peer->session == own->session && peer->sid == own->sid;
}

void AllowForeground(const QLocalSocket& toPrimary)
{
    ULONG processId = 0;
    if (GetNamedPipeServerProcessId(reinterpret_cast<HANDLE>(toPrimary.socketDescriptor()), &processId))
        AllowSetForegroundWindow(processId);
}

QString ActivationToken()
{
    return QString();
}

void PrepareActivation(QWidget*, const QString&) {}

} // namespace Zelvan::Util::Backend
