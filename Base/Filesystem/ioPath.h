#pragma once

#include <Base/ZelvanBaseExport.h>

#include <boost/filesystem/path.hpp>

#include <string>

namespace Zelvan {

class ioPath;

namespace Core {
// True if a file or a directory (or anything else) exists at the path; never throws.
ZELVANBASE_EXPORT bool FileExists(const ioPath& path);
} // namespace Core

// A file system path. Text goes in and out as UTF-8 (utf8string) or as wide text
// (wstring: UTF-16 on Windows, UTF-32 elsewhere), whatever the platform stores natively.
// Joining with + and += appends text as it is: no separator is inserted.
class ZELVANBASE_EXPORT ioPath
{
public:
    ioPath() = default;
    ioPath(const char* utf8);
    ioPath(const std::wstring& text);

    ioPath& operator=(const char* utf8);
    ioPath& operator+=(const ioPath& other);

    // The path without its last element ("a/b/c.txt" -> "a/b").
    ioPath parent_path() const;
    // Replaces the separators in place by the platform's preferred one.
    ioPath& make_preferred();

    // True only for an existing directory (links followed); never throws.
    bool is_directory() const;
    // Deletes the file (or empty directory); true if something was deleted, false if
    // nothing was there. Throws boost::filesystem::filesystem_error when the system refuses.
    bool remove() const;

    std::string utf8string() const;
    std::wstring wstring() const;

    friend bool operator==(const ioPath& a, const ioPath& b) { return a.m_path == b.m_path; }
    friend bool operator!=(const ioPath& a, const ioPath& b) { return !(a == b); }

private:
    explicit ioPath(boost::filesystem::path path);

    boost::filesystem::path m_path;
};

ZELVANBASE_EXPORT ioPath operator+(const ioPath& a, const ioPath& b);

} // namespace Zelvan
