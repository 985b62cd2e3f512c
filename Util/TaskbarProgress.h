#pragma once

/// @file
/// A job's progress, state and count on a window's entry in the taskbar or dock.

#include <Util/ZQtUtilExport.h>

#include <QObject>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace Zelvan::Util {

/// Shows a value from 0 to 100 (or an indeterminate one), a paused or error state and a
/// count on the entry that the taskbar or dock keeps for a window, so that the user sees how
/// a job goes while the window is hidden behind others. It belongs to the window's thread;
/// destroying it clears the entry.
/// @code
///     auto* taskbar = new Zelvan::Util::TaskbarProgress(window);   // a child of the window
///     taskbar->setValue(40);                                      // a bar at 40 %
///     taskbar->setState(Zelvan::Util::TaskbarProgress::State::Paused);
///     taskbar->setCount(3);                                       // three more in the queue
///     taskbar->clear();                                           // the job has ended
/// @endcode
/// For an AsyncService job, AsyncService::TaskRunner::showProgressOn does all of it.
///
/// Values are coalesced: the first change goes to the system at once, and further values
/// within 40 ms of it go together, the latest one, once the interval has passed, so a job
/// reporting thousands of values costs the desktop one update per interval. A change of
/// state or count, and the clearing, go at once (with the latest value).
///
/// Windows: ITaskbarList3 on the window's handle (SetProgressValue out of 100,
/// SetProgressState; the count as an overlay icon, SetOverlayIcon), with COM on the window's
/// thread. The shell accepts the calls once the window's button exists, which it announces
/// with the "TaskbarButtonCreated" message; the entry is shown again whenever that message
/// comes (a window shown later, or the shell restarted).
///
/// Linux: the launcher entry signal that Plasma's task manager and GNOME's docks read,
/// com.canonical.Unity.LauncherEntry.Update on the session bus, with "progress" (0 to 1),
/// "progress-visible", "count", "count-visible" and "urgent", for
/// "application://<desktop file id>.desktop". The desktop file id is
/// QGuiApplication::desktopFileName() (set it to the name of the application's .desktop
/// file, without ".desktop"); without one, inside a Flatpak sandbox the sandbox's
/// application id, else the program's file name. The entry belongs to the application, not
/// to a window: two objects of one application show on the same entry. It has no
/// indeterminate, paused or error display: indeterminate shows an empty bar, paused keeps
/// the bar at its value, and an error keeps the bar and sets "urgent", which docks show by
/// drawing attention to the entry. Without a session bus nothing is shown. The signal is
/// allowed from inside a Flatpak sandbox as well.
class ZQTUTIL_EXPORT TaskbarProgress : public QObject
{
    Q_OBJECT

public:
    /// What the entry shows beside the value.
    enum class State {
        Hidden,        ///< No progress at all (the state after clear()).
        Normal,        ///< A bar at value().
        Indeterminate, ///< Activity without a measure.
        Paused,        ///< A bar at value(), paused (yellow on Windows).
        Error,         ///< A bar at value(), failed (red on Windows).
    };
    Q_ENUM(State)

    /// Shows progress on the entry of the top-level window that `window` is in at the time of
    /// each update, as a child of `window`, so that it goes with it. With a null window nothing is ever shown.
    explicit TaskbarProgress(QWidget* window);
    /// Clears the entry.
    ~TaskbarProgress() override;

    TaskbarProgress(const TaskbarProgress&) = delete;
    TaskbarProgress& operator=(const TaskbarProgress&) = delete;

    /// The window given to the constructor; null once it is gone.
    QWidget* window() const;

    /// The value, 0 to 100 (0 initially).
    int value() const;
    /// Sets the value, bounded to 0..100; the state becomes Normal if it was Hidden or
    /// Indeterminate, and stays Paused or Error.
    void setValue(int percent);

    /// The state (Hidden initially).
    State state() const;
    /// Sets the state. Hidden hides the bar and keeps the value for a later state; the count
    /// stays.
    void setState(State state);

    /// The count shown beside the progress; 0 (initially) shows none.
    int count() const;
    /// Shows `count` on the entry (a number in a badge); 0 or less shows none.
    void setCount(int count);

    /// Hides everything: state Hidden, value 0, no count.
    void clear();

private:
    class Impl;
    // What is shown, the system's entry, and the coalescing of values. A plain pointer,
    // deleted by the destructor: a standard-library member of an exported class has no DLL
    // interface (MSVC's C4251).
    Impl* const m_impl;
};

} // namespace Zelvan::Util
