#include "Util/FolderWalk_p.h"

#include <limits>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace fs = boost::filesystem;

namespace Zelvan::Util::Internal {

namespace {

using Backend::FolderListing;
using Entry = FolderListing::Entry;

// The folders from the walked one down to the current one. The deepest OpenFoldersAtOnce
// are open; one further up has its entries still to visit in memory, and is opened again
// from its sub-folder when the walk comes back to it.
class FolderStack
{
public:
    // `listAhead`: every folder is listed whole before its first entry is visited, for
    // walks that change the folders they list.
    FolderStack(std::unique_ptr<FolderListing> root, const fs::path& rootPath, bool listAhead)
        : m_rootPath(rootPath), m_listAhead(listAhead)
    {
        push(std::move(root), FolderListing::Name());
    }

    std::size_t depth() const { return m_frames.size(); }
    FolderListing& current() { return *m_frames.back().listing; }
    const FolderListing& root() const { return *m_frames.front().listing; }
    const FolderListing::Name& currentName() const { return m_frames.back().name; }

    // The next entry of the current folder; false at its end, or when it cannot be read.
    bool next(Entry* entry)
    {
        Frame& frame = m_frames.back();
        if (!frame.listed)
            return frame.listing->next(entry);
        if (frame.nextEntry == frame.entries.size())
            return false;
        *entry = std::move(frame.entries[frame.nextEntry++]);
        return true;
    }

    // Goes into `folder`, the sub-folder `name` of the current folder.
    void push(std::unique_ptr<FolderListing> folder, FolderListing::Name name)
    {
        m_frames.push_back(Frame{std::move(folder), std::move(name), {}, 0, false});
        if (m_listAhead)
            listRest(m_frames.back());
        if (m_frames.size() > std::size_t(OpenFoldersAtOnce)) {
            Frame& above = m_frames[m_frames.size() - OpenFoldersAtOnce - 1];
            listRest(above);
            above.listing->suspend();
        }
    }

    // Leaves the current folder (not the root) for the one above, open again; false if
    // that is not the folder it was any more (the tree changed), which ends the walk.
    bool pop()
    {
        const std::unique_ptr<FolderListing> left = std::move(m_frames.back().listing);
        m_frames.pop_back();
        return m_frames.back().listing->resume(*left);
    }

    // The path of the entry `name` of the current folder (or of the folder itself, for an
    // empty name), for reports only: made from the names on the stack.
    fs::path pathOf(const FolderListing::Name& name) const
    {
        fs::path path = m_rootPath;
        for (std::size_t i = 1; i < m_frames.size(); ++i)
            path /= m_frames[i].name;
        return name.empty() ? path : path / name;
    }

private:
    struct Frame
    {
        std::unique_ptr<FolderListing> listing;
        FolderListing::Name name;   // in the folder above
        std::vector<Entry> entries; // once listed: what is still to visit
        std::size_t nextEntry;
        bool listed;
    };

    static void listRest(Frame& frame)
    {
        if (frame.listed)
            return;
        for (Entry entry; frame.listing->next(&entry);)
            frame.entries.push_back(std::move(entry));
        frame.listed = true;
    }

    const fs::path m_rootPath;
    const bool m_listAhead;
    std::vector<Frame> m_frames;
};

// Sizes are never negative; a sum past the largest value stays there.
long long SaturatedSum(long long a, long long b)
{
    return b > std::numeric_limits<long long>::max() - a ? std::numeric_limits<long long>::max() : a + b;
}

} // namespace

fs::path NativePath(const Zelvan::ioPath& path)
{
    if constexpr (std::is_same_v<fs::path::string_type, std::wstring>)
        return fs::path(path.wstring());
    else
        return fs::path(path.utf8string());
}

fs::path NativePath(const QString& path)
{
    if constexpr (std::is_same_v<fs::path::string_type, std::wstring>)
        return fs::path(path.toStdWString());
    else
        return fs::path(path.toUtf8().toStdString());
}

long long TreeSize(std::unique_ptr<FolderListing> root, const fs::path& rootPath, const PathReport& unmeasured)
{
    FolderStack stack(std::move(root), rootPath, false);
    // The sum so far of each folder on the stack.
    std::vector<long long> sizes(1, 0);
    for (Entry entry;;) {
        if (stack.next(&entry)) {
            switch (entry.kind) {
            case Backend::EntryKind::File:
            case Backend::EntryKind::Link: {
                // A link counts the size of its target; a link to a folder is no file and counts 0.
                long long size = 0;
                if (stack.current().fileSize(entry.name, &size))
                    sizes.back() = SaturatedSum(sizes.back(), size);
                else
                    unmeasured(stack.pathOf(entry.name));
                break;
            }
            case Backend::EntryKind::Folder: {
                auto folder = std::make_unique<FolderListing>(stack.current(), entry.name);
                stack.push(std::move(folder), std::move(entry.name));
                sizes.push_back(0);
                break;
            }
            case Backend::EntryKind::Other:
                unmeasured(stack.pathOf(entry.name));
                break;
            }
            continue;
        }
        // The current folder is done; one that could not be read counts 0 as a whole.
        long long size = sizes.back();
        sizes.pop_back();
        if (stack.current().failed()) {
            unmeasured(stack.pathOf({}));
            size = 0;
        }
        if (stack.depth() == 1)
            return size;
        if (!stack.pop()) {
            unmeasured(stack.pathOf({}));
            return 0;
        }
        sizes.back() = SaturatedSum(sizes.back(), size);
    }
}

void PruneTree(std::unique_ptr<FolderListing> root, const fs::path& rootPath, const PruneRules& rules,
    const PathReport& mountPointLeft)
{
    // Removing entries while a folder is listed may skip others: each is listed whole first.
    FolderStack stack(std::move(root), rootPath, true);
    for (Entry entry;;) {
        if (!stack.next(&entry)) {
            if (stack.depth() == 1)
                return;
            const FolderListing::Name name = stack.currentName();
            if (!stack.pop())
                return;
            stack.current().removeFolder(name);
            continue;
        }
        if (stack.depth() == 1 && rules.keepInRoot && rules.keepInRoot(entry))
            continue;
        qint64 modified = 0;
        if (stack.current().modifiedTime(entry.name, &modified) && rules.keepModifiedAfter < modified)
            continue;
        if (entry.kind != Backend::EntryKind::Folder) {
            // A link is removed itself, never entered.
            stack.current().removeEntry(entry.name);
            continue;
        }
        auto folder = std::make_unique<FolderListing>(stack.current(), entry.name);
        if (!folder->failed() && !folder->sameVolume(stack.root())) {
            mountPointLeft(stack.pathOf(entry.name));
            continue;
        }
        stack.push(std::move(folder), std::move(entry.name));
    }
}

} // namespace Zelvan::Util::Internal
