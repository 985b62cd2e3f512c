#pragma once

// What the benchmark programs measured, as they hand it to scripts/bench: one record per
// line of a tab-separated file, appended by every program, read back by the report tool.

#include <string>
#include <vector>

namespace ZQtUtilBench {

// A benchmark's real time per iteration: the median of its repetitions, or its single run.
struct Figure
{
    double ns = 0;
    // The coefficient of variation over the repetitions; negative without repetitions.
    double cv = -1;
};

// ZQtUtil beside a peer (ratio = ours / peer), or beside an absolute goal in nanoseconds.
struct ComparisonResult
{
    std::string title;
    std::string peerLabel; // empty for an absolute goal
    Figure ours;
    Figure peer;
    double goal = 0; // a ratio, or nanoseconds for an absolute goal

    bool absolute() const { return peerLabel.empty(); }
    // ours / peer, or ours / goal for an absolute goal.
    double ratio() const;
    bool met() const;
};

// The cost per item of one size of a series that grows.
struct ScalingPoint
{
    std::string series;
    std::string unit; // what an item is ("file", "entry", "task")
    long long items = 0;
    Figure ours; // per item
    std::string peerLabel;
    Figure peer; // per item; ns == 0 without a peer
};

struct Results
{
    std::vector<ComparisonResult> comparisons;
    std::vector<ScalingPoint> scaling;
};

// Appends the records to `fileName`; false if it cannot be written.
bool appendResults(const std::string& fileName, const Results& results);
// Reads every record of `fileName`; lines it does not understand are skipped.
Results readResults(const std::string& fileName);

// "812.3 ns", "4.04 us", "162.76 ms": a time in the unit that reads best.
std::string readableTime(double ns);

enum class TableStyle { Console, Markdown };

// One row per comparison; with `qt6` (the same comparisons measured by the programs built
// against Qt 6), their figures stand beside those of Qt 5 in columns of their own.
std::string comparisonTable(
    const std::vector<ComparisonResult>& comparisons, TableStyle style, const std::vector<ComparisonResult>& qt6 = {});
// Per item at each size, and how that compares with the smallest size of the series.
std::string scalingTable(const std::vector<ScalingPoint>& points, TableStyle style);

} // namespace ZQtUtilBench
