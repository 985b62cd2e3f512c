// Folder sizes and destination checks on trees made from the input inside the sandbox:
// GetPathSize adds up exactly the bytes written (names need not be text), and
// IsThisPathValid gives the state that the tree and the path's text call for and leaves
// the tree as it was, whatever its probe created.
#include "FuzzInput.h"
#include "FuzzSandbox.h"

#include <Util/FileUtils.h>

#include <QFile>
#include <QString>

#include <glog/logging.h>

#include <climits>
#include <clocale>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Zelvan::Util;
using Zelvan::PathValidationState;

namespace {

// What was made, by path relative to the run folder.
struct Node
{
    bool folder = false;
    long long size = 0; // of a file
};

struct Tree
{
    std::map<std::string, Node> nodes;
    std::vector<std::string> folders{""}; // "" is the run folder itself

    long long sizeBelow(const std::string& folder) const
    {
        long long total = 0;
        const std::string prefix = folder.empty() ? std::string() : folder + '/';
        for (const auto& [path, node] : nodes) {
            if (!node.folder && path.compare(0, prefix.size(), prefix) == 0)
                total += node.size;
        }
        return total;
    }
};

std::string under(const std::string& folder, const std::string& name)
{
    return folder.empty() ? name : folder + '/' + name;
}

Tree makeTree(FuzzInput& input, const std::string& run)
{
    Tree tree;
    for (int count = input.number<uint8_t>() % 16; count > 0; --count) {
        const bool folder = input.flag();
        const std::string parent = tree.folders[input.number<uint8_t>() % tree.folders.size()];
        std::string name = input.bytes(24);
        if (input.number<uint8_t>() % 8 == 0)
            name = std::string(250 + input.number<uint8_t>() % 20, name.empty() ? 'n' : name[0]);
        const long long size = input.number<uint16_t>() % 5000;
        if (!FuzzSandbox::isName(name) || tree.nodes.count(under(parent, name)))
            continue;
        // Made through the whole path: too long a name or path is not made, and not counted.
        const std::string path = run + '/' + under(parent, name);
        if (folder) {
            if (::mkdir(path.c_str(), 0700) != 0)
                continue;
            tree.folders.push_back(under(parent, name));
        } else {
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
            if (fd < 0)
                continue;
            const bool sized = ::ftruncate(fd, size) == 0;
            ::close(fd);
            FUZZ_REQUIRE(sized);
        }
        tree.nodes[under(parent, name)] = Node{folder, folder ? 0 : size};
    }
    return tree;
}

// Every entry below `folder`, relative, as bytes.
std::set<std::string> listing(const std::string& folder)
{
    std::set<std::string> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        entries.insert(entry.path().string().substr(folder.size() + 1));
    return entries;
}

bool isUtf8Text(const std::string& bytes)
{
    return QString::fromUtf8(bytes.data(), int(bytes.size())).toUtf8() == QByteArray::fromStdString(bytes);
}

// The names of the path to validate, below the run folder: existing names and new ones.
std::vector<std::string> pathNames(FuzzInput& input, const Tree& tree)
{
    std::vector<std::string> names;
    for (int count = 1 + input.number<uint8_t>() % 5; count > 0; --count) {
        std::string name;
        if (input.flag() && !tree.nodes.empty()) {
            auto node = tree.nodes.begin();
            std::advance(node, input.number<uint8_t>() % tree.nodes.size());
            name = std::filesystem::path(node->first).filename().string();
        } else {
            name = input.utf16(20).toStdString();
            if (input.number<uint8_t>() % 8 == 0)
                name += std::string(240 + input.number<uint8_t>() % 30, 'l');
        }
        if (!FuzzSandbox::isName(name) || !isUtf8Text(name))
            continue;
        names.push_back(name);
    }
    return names;
}

// The state the rules give for the path below the run folder.
PathValidationState expectedState(const Tree& tree, const std::vector<std::string>& names, const QString& text)
{
    const bool fits = QFile::encodeName(text).size() < PATH_MAX;
    std::string relative;
    bool exists = fits;
    bool underFile = false; // a folder of the path is a file
    bool nameTooLong = false;
    for (std::size_t i = 0; i < names.size(); ++i) {
        relative = under(relative, names[i]);
        nameTooLong = nameTooLong || names[i].size() > NAME_MAX;
        const auto node = tree.nodes.find(relative);
        if (node == tree.nodes.end())
            exists = false;
        else if (!node->second.folder && i + 1 < names.size())
            underFile = true;
    }
    if (exists && !underFile)
        return tree.nodes.at(relative).folder ? PathValidationState::Valid : PathValidationState::NotAccessible;
    if (text.contains(QLatin1String(" /")) || text.contains(QLatin1String(" \\")) || text.endsWith(' '))
        return PathValidationState::SpaceAtNameEnd;
    if (!fits || nameTooLong || underFile)
        return PathValidationState::NotAvailable;
    return PathValidationState::Valid;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Names are UTF-8 on disk whatever the machine's locale.
    std::setlocale(LC_ALL, "C.UTF-8");
    FLAGS_minloglevel = google::GLOG_FATAL;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    FuzzSandbox& sandbox = FuzzSandbox::instance();
    const std::string run = sandbox.freshFolder("run");
    FuzzInput input(data, size);
    const Tree tree = makeTree(input, run);

    FUZZ_REQUIRE(GetPathSize(Zelvan::ioPath(run.c_str())) == tree.sizeBelow(""));
    for (const std::string& folder : tree.folders)
        FUZZ_REQUIRE(GetPathSize(Zelvan::ioPath((run + '/' + folder).c_str())) == tree.sizeBelow(folder));

    const std::vector<std::string> names = pathNames(input, tree);
    if (names.empty())
        return 0;
    const QString text = QFile::decodeName(QByteArray::fromStdString(sandbox.join(run, names)));
    const std::set<std::string> before = listing(run);
    FUZZ_REQUIRE(IsThisPathValid(text) == expectedState(tree, names, text));
    FUZZ_REQUIRE(listing(run) == before);
    return 0;
}
