#pragma once

#include <string>
#include <vector>

namespace ZQtUtilBench {

// Benchmarks are named by their function name, with "/<argument>" for one registered with
// an argument: "BM_Forwarder_WorkerToMain", "BM_GetPathSize/100000". Their real time per
// iteration counts: the median over repetitions, or the single run.

// Declares that benchmark `ours` is measured side by side with benchmark `peer`, the way a
// user would do the same work without the library (`peerLabel` names it in the report), and
// that the ratio ours / peer of their times should not exceed `goal`.
struct Comparison
{
    std::string title;
    std::string ours;
    std::string peerLabel;
    std::string peer;
    double goal;
};

// Declares that benchmark `ours` should take no more than `goalNs` nanoseconds per iteration:
// a goal of its own, with no peer beside it.
struct AbsoluteGoal
{
    std::string title;
    std::string ours;
    double goalNs;
};

// Declares how the cost per item of `ours` (registered with the item count as its argument,
// once per size) grows with the size, beside `peer` registered the same way (empty for none).
struct Scaling
{
    std::string series;
    std::string unit; // what one item is: "file", "entry", "task"
    std::string ours;
    std::string peerLabel;
    std::string peer;
    std::vector<long long> sizes;
};

// Each returns true so that it can initialise a static.
bool registerComparison(Comparison comparison);
bool registerAbsoluteGoal(AbsoluteGoal goal);
bool registerScaling(Scaling scaling);

// Runs the benchmarks selected on the command line and prints the comparison tables. When
// the environment variable ZQTUTIL_BENCH_RESULTS names a file, the results are appended to
// it for scripts/bench (see support/Results.h).
int runBenchmarks(int argc, char** argv);

} // namespace ZQtUtilBench

#define ZQTUTIL_BENCH_CONCAT_(a, b) a##b
#define ZQTUTIL_BENCH_CONCAT(a, b) ZQTUTIL_BENCH_CONCAT_(a, b)
#define ZQTUTIL_BENCH_REGISTER(function, ...)                                                                          \
    static const bool ZQTUTIL_BENCH_CONCAT(s_registered, __LINE__) = ::ZQtUtilBench::function({__VA_ARGS__})
// ZQTUTIL_BENCH_COMPARE(title, ours, peerLabel, peer, goal)
#define ZQTUTIL_BENCH_COMPARE(...) ZQTUTIL_BENCH_REGISTER(registerComparison, __VA_ARGS__)
// ZQTUTIL_BENCH_ABSOLUTE(title, ours, goalNs)
#define ZQTUTIL_BENCH_ABSOLUTE(...) ZQTUTIL_BENCH_REGISTER(registerAbsoluteGoal, __VA_ARGS__)
// ZQTUTIL_BENCH_SCALING(series, unit, ours, peerLabel, peer, {sizes...})
#define ZQTUTIL_BENCH_SCALING(...) ZQTUTIL_BENCH_REGISTER(registerScaling, __VA_ARGS__)
