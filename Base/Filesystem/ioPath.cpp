/*
 * Wraps a Boost path so that text can enter and leave as UTF-8 or as wide characters whatever the
 * native string type is. The alias Text picks one of two converters by that native type; the
 * constructors and the assignment from UTF-8 convert on the way in, utf8string and wstring on the
 * way out. Joining and taking the parent work on the stored path without converting it. The two
 * existence queries turn system errors into false, while remove lets them reach the caller as
 * exceptions.
 */
#include "Base/Filesystem/ioPath.h"

#include <QString>

#include <boost/filesystem/operations.hpp>

#include <utility>

namespace Zelvan {

namespace {

// The conversions go through QString rather than through Boost's locale-dependent
// codecvt, so that UTF-8 stays UTF-8 whatever locale the process runs in. Where the
// native form is bytes, UTF-8 is kept untouched (names need not be valid UTF-8).
template <class Native>
struct NativeText;

// Chosen where paths are stored as bytes. The UTF-8 functions hand the bytes through, so just the
// wide conversions involve QString.
template <>
struct NativeText<std::string>
{
    static std::string fromUtf8(const char* utf8) { return utf8; }
    static std::string fromWide(const std::wstring& text)
    {
        return QString::fromStdWString(text).toUtf8().toStdString();
    }
    static std::string toUtf8(const std::string& native) { return native; }
    static std::string ofPath(const ioPath& path) { return path.utf8string(); }
    static std::wstring toWide(const std::string& native)
    {
        // The length is passed along, so the text is not cut at an embedded null character. Bytes
        // that are not valid UTF-8 become replacement characters, so such a name does not survive
        // a trip through wide text.
        return QString::fromUtf8(native.data(), int(native.size())).toStdWString();
    }
};

// Chosen where paths are stored as wide characters: here wide text passes through and UTF-8 is
// what gets converted.
template <>
struct NativeText<std::wstring>
{
    static std::wstring fromUtf8(const char* utf8) { return QString::fromUtf8(utf8).toStdWString(); }
    static std::wstring fromWide(const std::wstring& text) { return text; }
    static std::string toUtf8(const std::wstring& native)
    {
        return QString::fromStdWString(native).toUtf8().toStdString();
    }
    static std::wstring toWide(const std::wstring& native) { return native; }
    static std::wstring ofPath(const ioPath& path) { return path.wstring(); }
};

using Text = NativeText<boost::filesystem::path::string_type>;

boost::filesystem::path pathFromUtf8(const char* utf8)
{
    // A null pointer gives the empty path; building a std::string from null would be undefined.
    return utf8 ? Text::fromUtf8(utf8) : boost::filesystem::path::string_type();
}

} // namespace

ioPath::ioPath(const char* utf8) : m_path(pathFromUtf8(utf8)) {}

ioPath::ioPath(const std::wstring& text) : m_path(Text::fromWide(text)) {}

ioPath::ioPath(boost::filesystem::path path) : m_path(std::move(path)) {}

ioPath& ioPath::operator=(const char* utf8)
{
    m_path = pathFromUtf8(utf8);
    return *this;
}

ioPath& ioPath::operator+=(const ioPath& other)
{
    // Plain concatenation, unlike Boost's /=: "dir" += "file" gives "dirfile".
    m_path += other.m_path;
    return *this;
}

ioPath operator+(const ioPath& a, const ioPath& b)
{
    ioPath result(a);
    result += b;
    return result;
}

ioPath ioPath::parent_path() const
{
    // Wraps the Boost result through the private constructor, so no text conversion takes place. A
    // path of one relative element, such as "c.txt", gives the empty path.
    return ioPath(m_path.parent_path());
}

ioPath& ioPath::make_preferred()
{
    m_path.make_preferred();
    return *this;
}

bool ioPath::is_directory() const
{
    // With an error_code Boost reports failures there instead of throwing; a failed query then
    // gives false.
    boost::system::error_code error;
    return boost::filesystem::is_directory(m_path, error);
}

bool ioPath::remove() const
{
    // The overload without an error_code is used here, so a refusal by the system is thrown and
    // cannot be mistaken for "nothing was there".
    return boost::filesystem::remove(m_path);
}

std::string ioPath::utf8string() const
{
    return Text::toUtf8(m_path.native());
}

std::wstring ioPath::wstring() const
{
    return Text::toWide(m_path.native());
}

bool Core::FileExists(const ioPath& path)
{
    boost::system::error_code error;
    // This function is no friend of ioPath and cannot reach m_path, so it rebuilds the Boost path
    // from the native text. As ofPath returns that text unconverted, names that are not valid
    // UTF-8 are still found.
    return boost::filesystem::exists(boost::filesystem::path(Text::ofPath(path)), error);
}

} // namespace Zelvan
