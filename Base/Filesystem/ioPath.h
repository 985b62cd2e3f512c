#pragma once

/// @file
/// The path value the file functions take, with UTF-8 and wide text conversions.

#include <Base/ZelvanBaseExport.h>

#include <boost/filesystem/path.hpp>

#include <string>

namespace Zelvan {

class ioPath;

namespace Core {
/// True if a file or a directory (or anything else) exists at the path; never throws.
ZELVANBASE_EXPORT bool FileExists(const ioPath& path);
} // namespace Core

/// A file system path. Text goes in and out as UTF-8 (utf8string) or as wide text
/// (wstring: UTF-16 on Windows, UTF-32 elsewhere), whatever the platform stores natively.
/// Joining with + and += appends text as it is: no separator is inserted.
class ZELVANBASE_EXPORT ioPath
{
public:
    /// The empty path.
    ioPath() = default;
    /// The path whose text is the UTF-8 `utf8` (not null).
    ioPath(const char* utf8);
    /// The path whose text is `text` (UTF-16 on Windows, UTF-32 elsewhere).
    ioPath(const std::wstring& text);

    /// Replaces the path by the UTF-8 text `utf8` (not null).
    ioPath& operator=(const char* utf8);
    /// Appends the text of `other` as it is (no separator is inserted).
    ioPath& operator+=(const ioPath& other);

    /// The path without its last element ("a/b/c.txt" -> "a/b").
    ioPath parent_path() const;
    /// Replaces the separators in place by the platform's preferred one.
    ioPath& make_preferred();

    /// True only for an existing directory (links followed); never throws.
    bool is_directory() const;
    /// Deletes the file (or empty directory); true if something was deleted, false if
    /// nothing was there. Throws boost::filesystem::filesystem_error when the system refuses.
    bool remove() const;

    /// The text in UTF-8.
    std::string utf8string() const;
    /// The text as wide characters (UTF-16 on Windows, UTF-32 elsewhere).
    std::wstring wstring() const;

    /// True if both have the same elements, compared as text ("a//b" equals "a/b", while
    /// "a/./b" and "a/b/" do not); the file system is not asked.
    friend bool operator==(const ioPath& a, const ioPath& b) { return a.m_path == b.m_path; }
    /// The opposite of ==.
    friend bool operator!=(const ioPath& a, const ioPath& b) { return !(a == b); }

private:
    explicit ioPath(boost::filesystem::path path);

    boost::filesystem::path m_path;
};

/// The text of `a` followed by the text of `b` (no separator is inserted).
ZELVANBASE_EXPORT ioPath operator+(const ioPath& a, const ioPath& b);

} // namespace Zelvan
