#pragma once

/// @file
/// Starting a program when the user logs on.

#include <Util/ZQtUtilExport.h>

#include <QString>
#include <QStringList>

#include <memory>

namespace Zelvan::Util {

/// Starting a program when the user logs on. Entries are known by a caller-chosen name.
class ZQTUTIL_EXPORT IAutoLauncher
{
public:
    virtual ~IAutoLauncher();

    /// True if an entry of exactly this name (case-sensitive) is registered.
    virtual bool IsInAutorun(const QString& name) = 0;
    /// Registers `programPath` with `arguments` under `name`, replacing an entry of that
    /// name; false if it was refused or failed (one ERROR line in the log). A refusal's line
    /// quotes the refused name, program path or argument and says which rule it broke:
    /// `Autorun command is refused: "<argument>" (the argument holds "$", which ...)`.
    virtual bool AddToAutorun(const QString& name, const QString& programPath, const QStringList& arguments) = 0;
    /// Removes the entry; true also when there was none. False for an empty name.
    virtual bool RemoveFromAutorun(const QString& name) = 0;
    /// The names of every registered entry (the program's own or not).
    virtual QStringList GetAutorunNames() = 0;
};

/// Where a launcher keeps its entries.
enum class AutoLauncherImplType {
    /// Windows: a value under the current user's "Run" key, holding the quoted program path
    /// and the arguments (each quoted by the command-line rules when it holds a space, a tab
    /// or a double quote, or is empty). Every operation succeeds (Remove with a non-empty
    /// name), as the registry reports no failure.
    ///
    /// Linux: an XDG autostart entry `$XDG_CONFIG_HOME/autostart/<name>.desktop`
    /// (Type=Application, Name, Exec quoted by the Desktop Entry rules). Names that are
    /// empty, start with a dot, or hold a "/", a control character (a NUL and line breaks
    /// included) or half of a surrogate pair are refused, as are programs and arguments
    /// holding a NUL, another control character than tab, line feed and carriage return,
    /// or half of a surrogate pair (the file is UTF-8), and program paths holding a "%"
    /// (launchers look the program up before they read "%%" as "%", and never find it); a
    /// file that cannot be written or removed gives false, and a failed write leaves the
    /// previous entry as it was.
    ///
    /// Desktop sessions run by systemd (GNOME and KDE Plasma among them) start the entries
    /// through systemd's autostart generator, which reads them differently from the
    /// desktop's own launchers: what it would not start, or would start with other
    /// arguments, is refused, as no form of it reaches the program the same way through
    /// both. That is a program path holding "$", a quote, a back quote, a back slash, a tab
    /// or a line break; an argument holding "$", a back quote or a back slash, or that is
    /// "~" or starts with "~/" (the generator puts the home folder there); and a name of
    /// which systemd would make a unit name longer than 255 characters (233 ASCII letters,
    /// digits, ":", "_" or "." at most; any other character takes four per UTF-8 byte). An
    /// entry of such a name written before can still be removed.
    ///
    /// Inside a Flatpak sandbox that folder is the sandbox's own, which nothing starts
    /// from: adding and removing ask the background portal
    /// (org.freedesktop.portal.Background.RequestBackground with "autostart" and, to add,
    /// the program and its arguments as "commandline", a program of the sandbox), which may
    /// ask the user and writes the host's entry itself. Each waits for the portal's answer
    /// (at most 60 s, on a local event loop without user input) and is false when the
    /// portal refused, the user cancelled, or there is no portal (one ERROR line). The
    /// entry in the sandbox's folder is then the record of what was granted, and
    /// IsInAutorun and GetAutorunNames answer from these records: what cannot be known
    /// inside the sandbox is whether the user later turned autostart off in the desktop's
    /// settings or removed the host's entry, and any other application's entry. The portal
    /// keeps one entry per application: adding under a new name replaces the entry (and
    /// the record) of the other name, and removing a name that is not the recorded one
    /// changes nothing and is true.
    Registry = 0,
    /// Windows: a task run at logon with the highest privileges, made (replacing a task of
    /// the same name), queried and deleted by "schtasks" started elevated (the user is
    /// asked) by its full path in the system folder, so that no schtasks.exe of the current
    /// or the application's folder can run instead. Names, paths and arguments holding a
    /// double quote or a control character are refused. A command past its time is logged
    /// as "<operation's text> timed out".
    ///
    /// Linux: a systemd user unit `$XDG_CONFIG_HOME/systemd/user/<name>.service`, wanted by
    /// graphical-session.target (so it starts with a desktop session that starts that
    /// target), enabled, queried and disabled with "systemctl --user". The unit name is the
    /// entry name with every character but ASCII letters, digits, ":", "_", "." and "-"
    /// written as `\xNN` per UTF-8 byte; the name rules are those of the Linux registry
    /// form, the unit name may hold at most 255 characters, and a program path must not
    /// start with one of "@-:+!" (ExecStart's prefixes) nor hold a quote, a back slash, a
    /// "$", a tab or a line break, which systemd does not take in a program's name.
    ///
    /// Each command may take 5000 ms; one that takes longer counts as failed and is stopped.
    /// Adding fails when the command reports failure; on Linux the unit file then holds
    /// again what it held before (or is removed if there was none), so that an enabled
    /// unit of that name still starts the program it started. Removing succeeds when the
    /// command ran, whether or not there was an entry. GetAutorunNames() is always empty.
    TaskScheduler = 1,
};

/// A new launcher of the chosen kind; any value other than TaskScheduler gives Registry.
ZQTUTIL_EXPORT std::shared_ptr<IAutoLauncher> GetAutoLauncherImpl(AutoLauncherImplType type);

} // namespace Zelvan::Util
