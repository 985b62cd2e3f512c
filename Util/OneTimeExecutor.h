#pragma once

/// @file
/// Running a function once, after a delay or at a signal.

#include <Util/LambdaQt4.h>
#include <Util/ZQtUtilExport.h>

namespace Zelvan::Util {

/// Runs a function once, after a delay or at the first emission of a signal, then deletes
/// itself. If its parent (in the signal form: the sender) is destroyed first, it goes with
/// it and the function never runs. The function may destroy the parent, and emissions of
/// the signal while it runs do not run it again. Create it with new; it owns itself.
class ZQTUTIL_EXPORT OneTimeExecutor : public LambdaQt4
{
    Q_OBJECT
public:
    /// Runs `f` after `msec` milliseconds (0: on the next pass of the event loop).
    OneTimeExecutor(int msec, const std::function<void(QObject*)>& f, QObject* parent);
    /// Runs `f` at the first emission of `signal` (a SIGNAL() text) of `sender`, which
    /// becomes the executor's parent. Throws std::logic_error "Failed to connect signal and
    /// slot" when `sender` has no such signal.
    OneTimeExecutor(QObject* sender, const char* signal, const std::function<void(QObject*)>& f);

    /// new OneTimeExecutor(msec, f, parent), for callers that need no handle.
    static void shot(int msec, const std::function<void(QObject*)>& f, QObject* parent);

private:
    ~OneTimeExecutor() override;

private Q_SLOTS:
    void executeOnce();
};

} // namespace Zelvan::Util
