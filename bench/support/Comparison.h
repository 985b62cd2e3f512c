#pragma once

#include <string>

namespace ZQtUtilBench {

// Declares that benchmark `ours` is measured side by side with benchmark `peer` (the
// way a user would do the same work without the library), and that the ratio
// ours / peer of their real times should not exceed `goal`.
struct Comparison
{
    std::string title;
    std::string ours;
    std::string peer;
    double goal;
};

// Registers a comparison; returns true so it can initialise a static.
bool registerComparison(Comparison comparison);

// "812.3 ns", "4.04 us", "162.76 ms": a time in the unit that reads best.
std::string readableTime(double ns);

// Runs the benchmarks selected on the command line and prints the comparison table.
// When the environment variable ZQTUTIL_BENCH_RATIOS names a file, one line per
// comparison is appended to it: title, ours ns, peer ns, ratio, goal, met (tab-separated).
int runBenchmarks(int argc, char** argv);

} // namespace ZQtUtilBench

#define ZQTUTIL_BENCH_CONCAT_(a, b) a##b
#define ZQTUTIL_BENCH_CONCAT(a, b) ZQTUTIL_BENCH_CONCAT_(a, b)
#define ZQTUTIL_BENCH_COMPARE(title, ours, peer, goal)                                                                 \
    static const bool ZQTUTIL_BENCH_CONCAT(s_comparison, __LINE__) =                                                   \
        ::ZQtUtilBench::registerComparison({title, ours, peer, goal})
