/*
 * Looks for one text in several registry places and returns the first found. The constructors only
 * store paths and flags; GetValue expands them into an ordered candidate list, then hands each
 * candidate to the platform backend until one answers. Moving a row of the table changes which
 * place wins.
 */
#include "Util/RegistryHelper.h"

#include "Util/Platforms/RegistryHelperBackend_p.h"

#include <vector>

namespace Zelvan::Util {

namespace {

struct LocationOfFlag
{
    RegistryHelper::AccessFlag flag;
    Backend::RegistryRoot root;
    Backend::RegistryView view;
};

// In the order they are tried for each path.
constexpr LocationOfFlag s_locations[] = {
    {RegistryHelper::CurrentUser, Backend::RegistryRoot::CurrentUser, Backend::RegistryView::Wow32},
    {RegistryHelper::LocalMachine, Backend::RegistryRoot::LocalMachine, Backend::RegistryView::Native},
    {RegistryHelper::LocalMachine32, Backend::RegistryRoot::LocalMachine, Backend::RegistryView::Wow32},
    {RegistryHelper::LocalMachine64, Backend::RegistryRoot::LocalMachine, Backend::RegistryView::Wow64},
};

} // namespace

RegistryHelper::RegistryHelper(const QStringList& paths, AccessFlags flags) : m_paths(paths), m_flags(flags) {}

RegistryHelper::RegistryHelper(const RegistryHelper& other) = default;

// `other` has a name here, so its members are copied, not moved from.
RegistryHelper::RegistryHelper(RegistryHelper&& other) : m_paths(other.m_paths), m_flags(other.m_flags) {}

RegistryHelper::~RegistryHelper() = default;

QString RegistryHelper::GetValue(const QString& name) const
{
    // Paths are the outer loop: every location of the first path comes before the second.
    std::vector<Backend::RegistryLocation> candidates;
    for (const QString& path : m_paths) {
        for (const LocationOfFlag& location : s_locations) {
            // Paths A and B with CurrentUser | LocalMachine64 give A/CurrentUser,
            // A/LocalMachine64, B/CurrentUser, B/LocalMachine64.
            if (m_flags.testFlag(location.flag))
                candidates.push_back({location.root, path, location.view});
        }
    }
    for (const Backend::RegistryLocation& candidate : candidates) {
        // The optional is tested, not the string: an empty text the backend did return ends the
        // search too.
        if (std::optional<QString> text = Backend::ReadRegistryText(candidate, name))
            return *text;
    }
    return QString();
}

} // namespace Zelvan::Util
