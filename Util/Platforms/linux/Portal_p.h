#pragma once

// The desktop portals (org.freedesktop.portal.Desktop on the session bus), through which an
// application inside a Flatpak sandbox reaches the host's desktop: the host's files, its
// file manager and its login manager are out of the sandbox's reach.

#include <QDBusObjectPath>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

class QDBusMessage;

namespace Zelvan::Util::Backend {

// True when `reply` says that nobody serves the call: no bus, no such name, object,
// interface or method, or no reply in time.
bool IsUnserved(const QDBusMessage& reply);

// True inside a Flatpak sandbox, which puts its description at /.flatpak-info and links it
// into the runtime folder as $XDG_RUNTIME_DIR/flatpak-info (looked at once per process).
bool InFlatpakSandbox();

namespace Portal {

enum class Outcome {
    Granted,     // response 0
    Cancelled,   // response 1: the user dismissed what the portal asked
    Refused,     // another response, an error reply, the portal gone, or no answer in time
    Unavailable, // no portal on the bus, or it lacks the interface or method
};

struct Answer
{
    Outcome outcome = Outcome::Unavailable;
    QVariantMap results; // of a granted request
};

// How long Ask waits for a request's response: the portal may ask the user first.
constexpr int s_answerTimeoutMs = 60000;

// Calls `method` of the portal's `interface` with `arguments`, then `options` with a
// handle token of its own, and waits for the response of the request the call makes, on a
// local event loop that leaves user input out (as a modal dialog does: timers and queued
// calls run meanwhile). A request not answered within s_answerTimeoutMs is closed (the
// portal then drops its question) and counts as refused.
Answer Ask(const QString& interface, const QString& method, const QVariantList& arguments, QVariantMap options);

// Calls `method` for a request that lasts until it is closed (Inhibit), without waiting for
// a response; the request's handle, or nothing when the call failed.
std::optional<QDBusObjectPath> Open(
    const QString& interface, const QString& method, const QVariantList& arguments, QVariantMap options);

// Ends a request (org.freedesktop.portal.Request.Close), without waiting for the portal.
void Close(const QDBusObjectPath& request);

} // namespace Portal

} // namespace Zelvan::Util::Backend
