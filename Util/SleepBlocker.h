#pragma once

/// @file
/// Keeping the machine from going to sleep on idle while work runs.

#include <Util/ZQtUtilExport.h>

#include <QString>

namespace Zelvan::Util {

/// While an object lives, the system does not put the machine to sleep because the user is
/// idle; destroying it gives the block back. Blocks nest: the process holds one block of
/// the system's while any SleepBlocker lives, taken by the first and given back by the last
/// (from any thread), with the reason of the one that took it. A blocker made while the
/// process holds none asks the system again, so a refusal is not final. A blocker made while
/// another thread's blocker is still asking shares that request without waiting for its
/// answer, and ending a blocker never waits for one either. It never throws.
/// @code
///     void Exporter::run()
///     {
///         const Zelvan::Util::SleepBlocker awake(tr("Exporting the video"));
///         if (!awake.IsGranted())
///             qInfo() << "the machine may sleep during the export";
///         exportEveryFrame();
///     }   // the machine may sleep again
/// @endcode
/// The user can still put the machine to sleep, and a laptop whose lid is closed or whose
/// battery runs low still sleeps: only sleep on idle is held off.
///
/// Windows: a power request (PowerCreateRequest, PowerSetRequest with
/// PowerRequestSystemRequired; given back with PowerClearRequest and CloseHandle); where
/// the request cannot be made, SetThreadExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED)
/// on a thread kept for the block.
///
/// Linux: the login manager's Inhibit("sleep:idle", application name, reason, "block") on
/// the system bus, holding the descriptor it returns; inside a Flatpak sandbox the
/// org.freedesktop.portal.Inhibit portal on the session bus (suspend and idle), whose
/// request is closed to give the block back. Without either service nothing is granted.
/// Asking waits for the service's answer, at most 5000 ms.
class ZQTUTIL_EXPORT SleepBlocker
{
public:
    /// Blocks idle sleep; `reason` is what the system shows the user as the block's cause
    /// (for example in "systemd-inhibit --list" or "powercfg /requests").
    explicit SleepBlocker(const QString& reason) noexcept;
    /// Gives the process's block back if this is the last blocker alive.
    ~SleepBlocker();

    SleepBlocker(const SleepBlocker&) = delete;
    SleepBlocker& operator=(const SleepBlocker&) = delete;

    /// True if the process held a block of the system's when this blocker was made (taken
    /// by it or by a blocker still alive then). For a blocker made while another thread's
    /// was asking the system, whether that request was granted: this waits for its answer.
    bool IsGranted() const;

private:
    bool m_holding = false;
    bool m_granted = false;
};

} // namespace Zelvan::Util
