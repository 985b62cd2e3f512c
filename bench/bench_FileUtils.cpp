// Folder trees: GetPathSize and RemoveDir(path, 0, true) on generated trees of 1,000, 10,000
// and 100,000 files (0 to 495 bytes, 100 to a folder) in the system's temporary folder, each
// tree written to disk before any timing.
// - GetPathSize beside a std::filesystem::recursive_directory_iterator sum in the same
//   process, with GetPathSize's rules: files count their size, a link the size of the file
//   it points to, folders nothing. Both must give the same total.
// - GetPathSize in a program of its own (zqtutil-path-size) beside `du -sb`, both whole
//   processes, start included; an empty folder shows what starting each costs. du counts
//   the folders' own sizes too: its figure less those (added up outside the timing) must be
//   the other program's.
// - RemoveDir beside `rm -rf` (a child process): each iteration removes a fresh tree, built
//   and synced while the clock stands; the tree must be gone.
#include "support/Comparison.h"
#include "support/Results.h"

#include <Util/FileUtils.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int filesPerFolder = 100;

const char* const s_filesystemPeer = "std::filesystem, same process";
const char* const s_du = "du -sb, child process, less its folders";

// Builds a tree of `fileCount` files at `root` (which must not exist); false if the system
// refused.
bool BuildTree(const std::string& root, int fileCount)
{
    const int folderCount = fileCount / filesPerFolder;
    if (::mkdir(root.c_str(), 0755) != 0)
        return false;
    const std::string content(500, 'z');
    for (int folder = 0; folder < folderCount; ++folder) {
        const std::string folderPath = root + "/folder" + std::to_string(folder);
        if (::mkdir(folderPath.c_str(), 0755) != 0)
            return false;
        for (int file = 0; file < filesPerFolder; ++file) {
            const std::string filePath = folderPath + "/file" + std::to_string(file) + ".bin";
            const int fd = ::open(filePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0)
                return false;
            const std::size_t size = std::size_t(file % 100) * 5;
            const bool written = ::write(fd, content.data(), size) == ssize_t(size);
            if (::close(fd) != 0 || !written)
                return false;
        }
    }
    return true;
}

std::string bytesInFiles(long long bytes)
{
    return ZQtUtilBench::grouped(bytes) + " bytes in files";
}

// Runs a program to its end; true if it succeeded. Its output goes to `output` when given,
// else nowhere.
bool Run(std::vector<std::string> arguments, std::string* output = nullptr)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output)
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    char buffer[256];
    for (ssize_t got; spawned == 0 && (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        if (output)
            output->append(buffer, std::size_t(got));
    }
    ::close(pipeEnds[0]);
    int status = 0;
    return spawned == 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The first number a program printed; -1 if none.
long long LeadingNumber(const std::string& output)
{
    try {
        return std::stoll(output);
    } catch (...) {
        return -1;
    }
}

// The trees the size benchmarks share, one per size, each built and synced at first use.
class SharedTree
{
public:
    static const SharedTree& of(int fileCount)
    {
        static std::map<int, std::unique_ptr<SharedTree>> s_trees;
        std::unique_ptr<SharedTree>& tree = s_trees[fileCount];
        if (!tree)
            tree.reset(new SharedTree(fileCount));
        return *tree;
    }
    bool ready() const { return m_ready; }
    const std::string& root() const { return m_root; }
    // What du counts beside the files: the folders' own sizes, the root's included.
    long long folderBytes() const { return m_folderBytes; }

private:
    explicit SharedTree(int fileCount) : m_root(QDir(m_folder.path()).filePath("tree").toStdString())
    {
        m_ready = m_folder.isValid() && BuildTree(m_root, fileCount);
        m_folderBytes = FolderSize(m_root);
        std::error_code error;
        for (fs::recursive_directory_iterator it(m_root, error), end; !error && it != end; it.increment(error)) {
            if (it->is_directory())
                m_folderBytes += FolderSize(it->path().string());
        }
        m_ready = m_ready && !error;
        ::sync();
    }

    // A folder's own size, as du counts it.
    static long long FolderSize(const std::string& path)
    {
        struct stat status = {};
        return ::lstat(path.c_str(), &status) == 0 ? (long long)status.st_size : 0;
    }

    QTemporaryDir m_folder;
    std::string m_root;
    long long m_folderBytes = 0;
    bool m_ready = false;
};

// The tree of range(0) files, written to disk, for a benchmark to measure; null (the
// benchmark failed) if it could not be built.
const SharedTree* TreeFor(benchmark::State& state)
{
    const SharedTree& tree = SharedTree::of(int(state.range(0)));
    if (!tree.ready()) {
        state.SkipWithError("cannot build the tree");
        return nullptr;
    }
    ::sync();
    return &tree;
}

// What GetPathSize counts, the way the standard library would count it.
long long FilesystemSize(const std::string& root)
{
    std::error_code error;
    long long size = 0;
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        std::error_code entryError;
        // is_regular_file follows a link, so a link to a file counts that file.
        if (it->is_regular_file(entryError)) {
            const std::uintmax_t bytes = it->file_size(entryError);
            if (!entryError)
                size += (long long)bytes;
        }
    }
    return size;
}

template <class Measure>
void MeasureSize(benchmark::State& state, Measure measure)
{
    const SharedTree* tree = TreeFor(state);
    if (!tree)
        return;
    long long size = measure(*tree); // a first pass: both sides measure a warm tree
    for (auto _ : state)
        benchmark::DoNotOptimize(size = measure(*tree));
    if (size < 0)
        state.SkipWithError("no size");
    ZQtUtilBench::result(bytesInFiles(size));
}

void BM_GetPathSize(benchmark::State& state)
{
    MeasureSize(
        state, [](const SharedTree& tree) { return Zelvan::Util::GetPathSize(Zelvan::ioPath(tree.root().c_str())); });
}

void BM_FilesystemSize(benchmark::State& state)
{
    MeasureSize(state, [](const SharedTree& tree) { return FilesystemSize(tree.root()); });
}

void BM_PathSizeProgram(benchmark::State& state)
{
    const std::string program =
        QDir(QCoreApplication::applicationDirPath()).filePath("zqtutil-path-size").toStdString();
    MeasureSize(state, [&program](const SharedTree& tree) {
        std::string output;
        return Run({program, tree.root()}, &output) ? LeadingNumber(output) : -1;
    });
}

void BM_DuSb(benchmark::State& state)
{
    MeasureSize(state, [](const SharedTree& tree) {
        std::string output;
        const long long total = Run({"du", "-sb", tree.root()}, &output) ? LeadingNumber(output) : -1;
        return total < 0 ? -1 : total - tree.folderBytes();
    });
}

// Each iteration removes a fresh tree, built and written to disk while the clock stands.
template <class Remove>
void RemoveFreshTrees(benchmark::State& state, Remove remove)
{
    const QTemporaryDir folder;
    const int fileCount = int(state.range(0));
    int tree = 0;
    bool removed = true;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string root = QDir(folder.path()).filePath(QString("tree%1").arg(tree++)).toStdString();
        const bool built = BuildTree(root, fileCount);
        ::sync();
        state.ResumeTiming();
        if (!built) {
            state.SkipWithError("cannot build the tree");
            return;
        }
        remove(root);
        state.PauseTiming();
        removed = removed && !fs::exists(root);
        state.ResumeTiming();
    }
    ZQtUtilBench::result(removed ? "each tree of " + ZQtUtilBench::grouped(fileCount) + " files gone" : "a tree left");
}

void BM_RemoveDir(benchmark::State& state)
{
    RemoveFreshTrees(
        state, [](const std::string& root) { Zelvan::Util::RemoveDir(QString::fromStdString(root), 0, true); });
}

void BM_RmRf(benchmark::State& state)
{
    RemoveFreshTrees(state, [](const std::string& root) { Run({"rm", "-rf", root}); });
}

} // namespace

ZQTUTIL_BENCH_COMPARE("GetPathSize, 100k files in 1k folders", ZQTUTIL_BENCH_RUN(BM_GetPathSize, 100000),
    s_filesystemPeer, ZQTUTIL_BENCH_RUN(BM_FilesystemSize, 100000), 1.2);
ZQTUTIL_BENCH_COMPARE("GetPathSize in a program, 100k files", ZQTUTIL_BENCH_RUN(BM_PathSizeProgram, 100000), s_du,
    ZQTUTIL_BENCH_RUN(BM_DuSb, 100000), 1.2);
ZQTUTIL_BENCH_COMPARE("Starting that program, empty folder", ZQTUTIL_BENCH_RUN(BM_PathSizeProgram, 0), s_du,
    ZQTUTIL_BENCH_RUN(BM_DuSb, 0));
ZQTUTIL_BENCH_COMPARE("RemoveDir(path, 0, true), 100k files", ZQTUTIL_BENCH_RUN(BM_RemoveDir, 100000),
    "rm -rf, child process", ZQTUTIL_BENCH_RUN(BM_RmRf, 100000), 1.3);
ZQTUTIL_BENCH_SCALING("GetPathSize", "file", ZQTUTIL_BENCH_RUN(BM_GetPathSize), s_filesystemPeer,
    ZQTUTIL_BENCH_RUN(BM_FilesystemSize), {1000, 10000, 100000});
ZQTUTIL_BENCH_SCALING("RemoveDir(path, 0, true)", "file", ZQTUTIL_BENCH_RUN(BM_RemoveDir), "rm -rf, child process",
    ZQTUTIL_BENCH_RUN(BM_RmRf), {1000, 10000, 100000});
