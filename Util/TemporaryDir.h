#pragma once

/// @file
/// A temporary folder under a base folder of the application's own.

#include <Util/ZQtUtilExport.h>

#include <QString>

namespace Zelvan::Util {

/// A fresh, uniquely named temporary folder, placed under a base folder of its own for the
/// application, its major version and its executable:
/// `<QDir::tempPath()>/<applicationName>/<major version>/<executable base name>/XXXXXX`.
/// The first construction in a process empties that base folder of what earlier runs left
/// there, after a crash say: hidden entries stay, and so do the folders of TemporaryDir
/// objects that are alive in any process (another instance of the application, running
/// meanwhile). Each object holds its folder for as long as it lives; the hold ends with its
/// process, however that ends, so the folder of a process that ended without removing it
/// (one killed outright, say) goes with the next start. A folder kept past its object
/// (setAutoRemove(false)) is held no more, and goes with the next start too. Where the file
/// system gives no hold (on Linux, one without flock(2), such as some network file systems),
/// nothing that may be held is cleaned. On Windows a held folder cannot be renamed or removed
/// (remove() gives the hold back first), and the base folder holds a hidden file, ".lock",
/// that is never removed. Without an application name or version, the folder goes directly
/// into the temporary folder, and nothing is cleaned or held.
///
/// Both names must be set before the first construction, or never: once a TemporaryDir was
/// made without them, a construction with both set throws std::logic_error ("Using
/// TemporaryDir before and after applicationName and applicationVersion are set").
///
/// A temporary folder may be shared by all users (/tmp; on Windows a `%TEMP%` such as
/// `C:\Windows\Temp` or `C:\Temp`). Each missing level of the base folder is created private
/// to the user: mode 0700 on POSIX systems, and on Windows an access list of its own (not
/// inherited from the temporary folder) that gives the user and the system, and nobody
/// else, full access. A base folder with a level that is a symbolic link (on Windows also a
/// junction), belongs to another user (on Windows: is owned by anyone but the user, the
/// system or the administrators), or may be changed by others (POSIX: written by its group
/// or by others without the sticky bit; Windows: its access list lets anyone but its owner,
/// the user, the system and the administrators add, remove or rename entries), so that they
/// could swap what is inside, is neither cleaned nor used: isValid() is then false and
/// errorString() says why, in the same words on every system. The cleaning goes through
/// folders opened one from the other without following links, never by path, and never
/// into another mounted volume.
///
/// Constructions may run on several threads at once; an object is not to be shared between
/// threads. The members forward to QTemporaryDir; an object that is not valid has no folder
/// (path() and filePath() are empty, remove() is false).
class ZQTUTIL_EXPORT TemporaryDir
{
public:
    /// Makes the folder (see above); isValid() tells whether that worked.
    TemporaryDir();
    /// With autoRemove() (the default), removes the folder and everything in it.
    ~TemporaryDir();

    TemporaryDir(const TemporaryDir&) = delete;
    TemporaryDir& operator=(const TemporaryDir&) = delete;

    /// True if the folder was made and may be used.
    bool isValid() const;
    /// The folder's path; empty when not valid.
    QString path() const;
    /// `fileName` inside the folder; empty when not valid.
    QString filePath(const QString& fileName) const;
    /// Why the folder could not be made; empty when it was.
    QString errorString() const;
    /// Whether the destructor removes the folder (true initially).
    bool autoRemove() const;
    /// Chooses whether the destructor removes the folder.
    void setAutoRemove(bool autoRemove);
    /// Removes the folder and everything in it now; true on success.
    bool remove();

private:
    struct Folder;
    // The folder and its hold, null when none was made; deleted by the destructor. A plain
    // pointer: a standard-library member of an exported class has no DLL interface (MSVC's
    // C4251).
    Folder* m_folder = nullptr;
    // Why the base folder was refused, when it was.
    QString m_refusal;
};

} // namespace Zelvan::Util
