#pragma once

/// @file
/// Reading one text value from the first of several registry places.

#include <Util/ZQtUtilExport.h>

#include <QFlags>
#include <QString>
#include <QStringList>

namespace Zelvan::Util {

/// Reads one text value whose exact place is not known: from a list of candidate key
/// paths ("SOFTWARE\\Vendor\\Product", below the root key) and a set of locations, the
/// first place that has the value wins. Paths are tried in list order, and for each path
/// the set locations in the order CurrentUser, LocalMachine, LocalMachine32, LocalMachine64.
/// Read-only; every failure (missing key or value, access denied, a text longer than 260
/// characters) only moves the search on, and an empty text is the result of total failure,
/// the same as an empty value.
///
/// Linux has no registry; there the store that QSettings writes stands in for it:
/// "SOFTWARE\\Org\\App\\Group\\Sub" is the group "Group/Sub" of the file QSettings uses for
/// organisation "Org" and application "App" (~/.config/Org/App.conf under XDG_CONFIG_HOME
/// for the current user; `<dir>/Org/App.conf` for each dir of XDG_CONFIG_DIRS, in order, for
/// the local machine), and "SOFTWARE\\Org" is Org.conf. The three local-machine views read
/// the same files; a path that does not start with SOFTWARE names nothing. The files are
/// read as the QSettings of the Qt the library is built against reads them: text that is
/// not escaped (as Qt 6 and text editors write it) is taken as Latin-1 on Qt 5 and as UTF-8
/// on Qt 6. A value is read as the text stored there and never decoded into anything else:
/// a list, or a value that QSettings would decode ("@Variant(...)", "@DateTime(...)",
/// "@Rect(...)", "@Size(...)", "@Point(...)", "@Invalid()"), is no text and moves the search
/// on, so a hostile file costs no more than reading it. Only a regular file (or a link to
/// one) of at most 16 MiB is read: a larger file, or a pipe, a device or a socket in a
/// settings file's place, counts as missing (it is opened without waiting, never read).
///
/// GetValue keeps no state: objects may be used from several threads as long as none is
/// modified meanwhile.
class ZQTUTIL_EXPORT RegistryHelper
{
public:
    /// A place to look in.
    enum AccessFlag {
        CurrentUser = 1,    ///< HKEY_CURRENT_USER, 32-bit view
        LocalMachine = 2,   ///< HKEY_LOCAL_MACHINE, the caller's own view
        LocalMachine32 = 4, ///< HKEY_LOCAL_MACHINE, 32-bit view
        LocalMachine64 = 8, ///< HKEY_LOCAL_MACHINE, 64-bit view
    };
    /// Other bits are ignored.
    Q_DECLARE_FLAGS(AccessFlags, AccessFlag)

    /// A reader of the key paths `paths` (tried in order) at the locations `flags`.
    RegistryHelper(const QStringList& paths, AccessFlags flags);
    /// The same paths and flags.
    RegistryHelper(const RegistryHelper& other);
    /// Copies: the moved-from object keeps its paths and flags.
    RegistryHelper(RegistryHelper&& other);
    ~RegistryHelper();

    RegistryHelper& operator=(const RegistryHelper&) = delete;
    RegistryHelper& operator=(RegistryHelper&&) = delete;

    /// The text of the value `name` at the first location that has it; an empty text if
    /// none has (or with no paths or no flags).
    QString GetValue(const QString& name) const;

private:
    QStringList m_paths;
    AccessFlags m_flags;
};

} // namespace Zelvan::Util

Q_DECLARE_OPERATORS_FOR_FLAGS(Zelvan::Util::RegistryHelper::AccessFlags)
