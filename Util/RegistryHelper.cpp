#include "Util/RegistryHelper.h"

#include "Util/Platforms/RegistryHelperBackend_p.h"

#include <vector>

namespace Zelvan::Util {

namespace {

struct LocationOfFlag
{
    RegistryHelper::AccessFlag flag;
    Backend::RegistryRoot root;
    unsigned long access;
};

// In the order they are tried for each path. KEY_READ is 0x20019; KEY_WOW64_32KEY adds
// 0x200 and KEY_WOW64_64KEY 0x100.
constexpr LocationOfFlag s_locations[] = {
    {RegistryHelper::CurrentUser, Backend::RegistryRoot::CurrentUser, 0x20219},
    {RegistryHelper::LocalMachine, Backend::RegistryRoot::LocalMachine, 0x20019},
    {RegistryHelper::LocalMachine32, Backend::RegistryRoot::LocalMachine, 0x20219},
    {RegistryHelper::LocalMachine64, Backend::RegistryRoot::LocalMachine, 0x20119},
};

} // namespace

RegistryHelper::RegistryHelper(const QStringList& paths, AccessFlags flags) : m_paths(paths), m_flags(flags) {}

RegistryHelper::RegistryHelper(const RegistryHelper& other) = default;

RegistryHelper::RegistryHelper(RegistryHelper&& other) : m_paths(other.m_paths), m_flags(other.m_flags) {}

RegistryHelper::~RegistryHelper() = default;

QString RegistryHelper::GetValue(const QString& name) const
{
    // Paths are the outer loop: every location of the first path comes before the second.
    std::vector<Backend::RegistryLocation> candidates;
    for (const QString& path : m_paths) {
        for (const LocationOfFlag& location : s_locations) {
            if (m_flags.testFlag(location.flag))
                candidates.push_back({location.root, path, location.access});
        }
    }
    for (const Backend::RegistryLocation& candidate : candidates) {
        if (std::optional<QString> text = Backend::ReadRegistryText(candidate, name))
            return *text;
    }
    return QString();
}

} // namespace Zelvan::Util
