#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ZQtUtilBench {

// One side of a measurement: a benchmark function and the arguments it runs with. Each is
// registered once per repetition, interleaved with the side it is compared with (ours,
// peer, ours, peer...), and timed in real time unless it times itself.
struct Run
{
    std::string name;
    void (*function)(benchmark::State&) = nullptr;
    std::vector<int64_t> args;
    int64_t iterations = 0;  // 0: as many as Google Benchmark picks
    bool manualTime = false; // the function gives each iteration's time (SetIterationTime)

    // The same run with a fixed number of iterations per repetition.
    Run withIterations(int64_t count) const
    {
        Run run = *this;
        run.iterations = count;
        return run;
    }
    // The same run timed by the function itself.
    Run withManualTime() const
    {
        Run run = *this;
        run.manualTime = true;
        return run;
    }
};

// ZQTUTIL_BENCH_RUN(function, args...): the benchmark function named by itself.
#define ZQTUTIL_BENCH_RUN(function, ...)                                                                               \
    ::ZQtUtilBench::Run                                                                                                \
    {                                                                                                                  \
#function, function,                                                                                           \
        {                                                                                                              \
            __VA_ARGS__                                                                                                \
        }                                                                                                              \
    }

// Which items of a result cannot be the same on both sides, and why (the report says so).
struct KnownDifference
{
    std::vector<std::size_t> items;
    std::string why;
};

// Benchmark `ours` measured beside `peer`, the way a user would do the same work without the
// library (`peerLabel` names it in the report). The ratio ours / peer of each pair of
// repetitions should not exceed `goal` (0: no goal, the figures are only shown).
struct Comparison
{
    std::string title;
    Run ours;
    std::string peerLabel;
    Run peer;
    double goal = 0;
    KnownDifference known = {};
};

// Benchmark `ours` should take no more than `goalNs` nanoseconds per iteration: a goal of
// its own, with no peer beside it.
struct AbsoluteGoal
{
    std::string title;
    Run ours;
    double goalNs;
};

// How the cost per item of `ours` grows with the size (the last argument of each run, one
// run per size), beside `peer` run the same way. With a `growthGoal`, the cost per item at
// the largest size must stay within that multiple of the cost at the smallest.
struct Scaling
{
    std::string series;
    std::string unit; // what one item is: "file", "entry", "task"
    Run ours;
    std::string peerLabel;
    Run peer;
    std::vector<int64_t> sizes;
    double growthGoal = 0;
};

// Builds `items` items and calls measurePeak() where they all exist (or returns there).
using MemoryCase = void (*)(int items);

// The peak memory of `ours` beside `peer`, each case in a child process of its own, per item
// above a baseline: `base` with the same number of items (the objects both sides work on),
// or, without one, each side's own case with no items. The ratio should not exceed `goal`.
struct MemoryComparison
{
    std::string title;
    int items;
    MemoryCase ours;
    std::string peerLabel;
    MemoryCase peer;
    MemoryCase base;
    double goal;
};

// Each returns true so that it can initialise a static.
bool registerComparison(Comparison comparison);
bool registerAbsoluteGoal(AbsoluteGoal goal);
bool registerScaling(Scaling scaling);
bool registerMemoryComparison(MemoryComparison comparison);

// What the work of the running benchmark (or memory case) produced: a total, the texts, the
// deliveries counted. Each call reports one pass of the work, outside its timed part; every
// pass of one side must produce the same, and so must its peer. An item list lets a
// comparison name the items that cannot match (KnownDifference).
void result(const std::string& item);
void result(const std::vector<std::string>& items);

// Called by a memory case where everything it built exists: the peak is read there.
void measurePeak();

// Makes the application object and runs the benchmarks selected on the command line, the
// repetitions of a comparison's sides interleaved (--benchmark_repetitions=N gives N pairs,
// 5 by default), then the memory cases (those whose title --benchmark_filter matches, when
// one is given), and prints the tables. When the environment variable ZQTUTIL_BENCH_RESULTS
// names a file, the results are appended to it for scripts/bench (see support/Results.h).
// Returns 1 when a side's result differed from its peer's or a benchmark failed.
int runBenchmarks(int argc, char** argv);

} // namespace ZQtUtilBench

#define ZQTUTIL_BENCH_CONCAT_(a, b) a##b
#define ZQTUTIL_BENCH_CONCAT(a, b) ZQTUTIL_BENCH_CONCAT_(a, b)
#define ZQTUTIL_BENCH_REGISTER(function, ...)                                                                          \
    static const bool ZQTUTIL_BENCH_CONCAT(s_registered, __LINE__) = ::ZQtUtilBench::function({__VA_ARGS__})
// ZQTUTIL_BENCH_COMPARE(title, ours, peerLabel, peer, goal[, known])
#define ZQTUTIL_BENCH_COMPARE(...) ZQTUTIL_BENCH_REGISTER(registerComparison, __VA_ARGS__)
// ZQTUTIL_BENCH_ABSOLUTE(title, ours, goalNs)
#define ZQTUTIL_BENCH_ABSOLUTE(...) ZQTUTIL_BENCH_REGISTER(registerAbsoluteGoal, __VA_ARGS__)
// ZQTUTIL_BENCH_SCALING(series, unit, ours, peerLabel, peer, {sizes...}[, growthGoal])
#define ZQTUTIL_BENCH_SCALING(...) ZQTUTIL_BENCH_REGISTER(registerScaling, __VA_ARGS__)
// ZQTUTIL_BENCH_MEMORY(title, items, ours, peerLabel, peer, base, goal)
#define ZQTUTIL_BENCH_MEMORY(...) ZQTUTIL_BENCH_REGISTER(registerMemoryComparison, __VA_ARGS__)
