// Folder trees: GetPathSize beside `du -sb`, and RemoveDir(path, 0, true) beside `rm -rf`, on
// the same generated trees of 1,000, 10,000 and 100,000 files (0 to 495 bytes, 100 to a
// folder), in the system's temporary folder. The peers run as child processes; their times
// are those of the whole child, start included (BM_SpawnOnly shows what starting one costs
// here, which is most of `du -sb` on the smallest tree).
//
// Sizes: one tree of each size for every run, measured warm (both contenders after a first
// untimed pass). Removal: every iteration removes a fresh tree, built and synced to disk
// outside the timed region.
#include "support/Comparison.h"

#include <Util/FileUtils.h>

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <fcntl.h>
#include <map>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr int filesPerFolder = 100;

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

// Runs a program to its end with its output thrown away; true if it succeeded.
bool RunQuietly(std::vector<std::string> arguments)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;
    int status = 0;
    return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The trees the size benchmarks share, one per size, each built at first use.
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

private:
    explicit SharedTree(int fileCount) : m_root(QDir(m_folder.path()).filePath("tree").toStdString())
    {
        m_ready = m_folder.isValid() && BuildTree(m_root, fileCount);
    }

    QTemporaryDir m_folder;
    std::string m_root;
    bool m_ready = false;
};

void BM_GetPathSize(benchmark::State& state)
{
    const SharedTree& tree = SharedTree::of(int(state.range(0)));
    if (!tree.ready()) {
        state.SkipWithError("cannot build the tree");
        return;
    }
    const Zelvan::ioPath root(tree.root().c_str());
    Zelvan::Util::GetPathSize(root);
    long long size = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(size = Zelvan::Util::GetPathSize(root));
    state.counters["bytes"] = double(size);
}

void BM_DuSb(benchmark::State& state)
{
    const SharedTree& tree = SharedTree::of(int(state.range(0)));
    if (!tree.ready() || !RunQuietly({"du", "-sb", tree.root()})) {
        state.SkipWithError("cannot run du on the tree");
        return;
    }
    for (auto _ : state) {
        if (!RunQuietly({"du", "-sb", tree.root()}))
            state.SkipWithError("du failed");
    }
}

// Each iteration removes a fresh tree, built and written to disk while the clock stands.
template <class Remove>
void RemoveFreshTrees(benchmark::State& state, Remove remove)
{
    const QTemporaryDir folder;
    int tree = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string root = QDir(folder.path()).filePath(QString("tree%1").arg(tree++)).toStdString();
        const bool built = BuildTree(root, int(state.range(0)));
        ::sync();
        state.ResumeTiming();
        if (!built || !remove(root)) {
            state.SkipWithError("cannot build or remove the tree");
            break;
        }
    }
}

void BM_RemoveDir(benchmark::State& state)
{
    RemoveFreshTrees(state, [](const std::string& root) {
        Zelvan::Util::RemoveDir(QString::fromStdString(root), 0, true);
        return !QDir(QString::fromStdString(root)).exists();
    });
}

void BM_RmRf(benchmark::State& state)
{
    RemoveFreshTrees(state, [](const std::string& root) { return RunQuietly({"rm", "-rf", root}); });
}

void BM_SpawnOnly(benchmark::State& state)
{
    for (auto _ : state) {
        if (!RunQuietly({"true"}))
            state.SkipWithError("cannot run true");
    }
}

// Removing a synced tree of 100,000 files takes seconds here: a few iterations, one
// repetition whatever the command line asks for.
void RemovalSizes(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(1);
}

} // namespace

BENCHMARK(BM_GetPathSize)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DuSb)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RemoveDir)->Apply(RemovalSizes)->Arg(1000)->Iterations(10);
BENCHMARK(BM_RmRf)->Apply(RemovalSizes)->Arg(1000)->Iterations(10);
BENCHMARK(BM_RemoveDir)->Apply(RemovalSizes)->Arg(10000)->Iterations(5);
BENCHMARK(BM_RmRf)->Apply(RemovalSizes)->Arg(10000)->Iterations(5);
BENCHMARK(BM_RemoveDir)->Apply(RemovalSizes)->Arg(100000)->Iterations(3);
BENCHMARK(BM_RmRf)->Apply(RemovalSizes)->Arg(100000)->Iterations(3);
BENCHMARK(BM_SpawnOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

ZQTUTIL_BENCH_COMPARE(
    "GetPathSize, 100k files in 1k folders", "BM_GetPathSize/100000", "du -sb, child process", "BM_DuSb/100000", 1.2);
ZQTUTIL_BENCH_COMPARE(
    "RemoveDir(path, 0, true), 100k files", "BM_RemoveDir/100000", "rm -rf, child process", "BM_RmRf/100000", 1.3);
ZQTUTIL_BENCH_SCALING(
    "GetPathSize", "file", "BM_GetPathSize", "du -sb, child process", "BM_DuSb", {1000, 10000, 100000});
ZQTUTIL_BENCH_SCALING(
    "RemoveDir(path, 0, true)", "file", "BM_RemoveDir", "rm -rf, child process", "BM_RmRf", {1000, 10000, 100000});
