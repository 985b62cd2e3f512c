#pragma once

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// The only place a target that touches files may write: a private folder (mode 0700) made
// once per process below the system's temporary folder and removed, with everything in
// it, when the process exits normally. Inputs never give paths, only names: a name is
// checked (not empty, not "." or "..", no "/" and no NUL) before it is joined below the
// folder, so nothing an input says can reach outside it.
class FuzzSandbox
{
public:
    static FuzzSandbox& instance()
    {
        static FuzzSandbox s_sandbox;
        return s_sandbox;
    }

    const std::string& root() const { return m_root; }

    static bool isName(const std::string& name)
    {
        return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos
            && name.find('\0') == std::string::npos;
    }

    // `names` below `folder`, which must be the root or a path join() made.
    std::string join(const std::string& folder, const std::vector<std::string>& names) const
    {
        if (folder.compare(0, m_root.size(), m_root) != 0)
            std::abort();
        std::string path = folder;
        for (const std::string& name : names) {
            if (!isName(name))
                std::abort();
            path += '/' + name;
        }
        return path;
    }

    // Writes `contents` as the whole of the file `path` (made private if new); false if it
    // could not.
    static bool writeFile(const std::string& path, const std::string& contents)
    {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0)
            return false;
        const bool written = ::write(fd, contents.data(), contents.size()) == ssize_t(contents.size());
        return ::close(fd) == 0 && written;
    }

    // The empty folder `name` below the root, made anew for each input.
    std::string freshFolder(const std::string& name) const
    {
        const std::string folder = join(m_root, {name});
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        if (::mkdir(folder.c_str(), 0700) != 0)
            std::abort();
        return folder;
    }

private:
    FuzzSandbox()
    {
        std::error_code error;
        std::string temp = std::filesystem::temp_directory_path(error).string();
        if (error || temp.empty())
            temp = "/tmp";
        std::string pattern = temp + "/zqtutil-fuzz-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            std::abort();
        m_root = pattern;
    }
    ~FuzzSandbox()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }

    std::string m_root;
};
