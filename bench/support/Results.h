#pragma once

// What the benchmark programs measured, as they hand it to scripts/bench: one record per
// line of a tab-separated file, appended by every program, read back by the report tool.

#include <string>
#include <vector>

namespace ZQtUtilBench {

// How one item of a run's figures reads: time per iteration, bytes per item.
enum class Measure { Time, Memory };

// ZQtUtil beside a peer, repetition by repetition: ours[i] and peer[i] were measured one
// right after the other, so each pair's ratio is one verdict; or ZQtUtil alone beside an
// absolute goal (no peer figures, the goal in nanoseconds).
struct ComparisonResult
{
    Measure measure = Measure::Time;
    std::string title;
    std::string peerLabel; // empty for an absolute goal
    std::vector<double> ours;
    std::vector<double> peer;
    double goal = 0;   // a ratio, or nanoseconds for an absolute goal; 0 for none
    std::string check; // what both sides produced, as the table shows it
    bool same = true;  // false when the sides, or the runs of one side, produced different results

    bool absolute() const { return peerLabel.empty(); }
    bool hasGoal() const { return goal > 0; }
    // ours[i] / peer[i], or ours[i] / goal for an absolute goal.
    std::vector<double> ratios() const;
    // The pairs whose ratio is within the goal.
    int pairsMet() const;
    // Met when at least four pairs in five are within the goal.
    bool met() const;
};

// The cost per item of one size of a series that grows, repetition by repetition.
struct ScalingPoint
{
    std::string series;
    std::string unit; // what an item is ("file", "entry", "task")
    long long items = 0;
    std::vector<double> ours; // ns per item
    std::string peerLabel;    // empty without a peer
    std::vector<double> peer; // ns per item
    std::string check;
    bool same = true;
};

// A series' cost per item at its largest size over that at its smallest, repetition by
// repetition, beside the most it may grow.
struct GrowthResult
{
    std::string series;
    long long smallest = 0;
    long long largest = 0;
    std::vector<double> ratios;
    double goal = 0;
    std::vector<double> peerRatios; // the same for the peer, for comparison; empty without one

    int pairsMet() const;
    bool met() const;
};

struct Results
{
    std::vector<ComparisonResult> comparisons;
    std::vector<ScalingPoint> scaling;
    std::vector<GrowthResult> growth;

    // Whether every side produced what its peer did.
    bool allSame() const;
};

// The median of `values` (0 for none).
double median(std::vector<double> values);
// How many of `count` pairs must be within the goal: four in five, rounded up.
int pairsRequired(int count);

// Appends the records to `fileName`; false if it cannot be written.
bool appendResults(const std::string& fileName, const Results& results);
// Reads every record of `fileName`; lines it does not understand are skipped.
Results readResults(const std::string& fileName);

// "24,750,000": a count with its thousands grouped.
std::string grouped(long long number);
// "812.3 ns", "4.04 us", "162.76 ms": a time in the unit that reads best.
std::string readableTime(double ns);
// "96 B", "1.42 KB": bytes in the unit that reads best.
std::string readableBytes(double bytes);

enum class TableStyle { Console, Markdown };

// The time rows (and absolute goals), or the memory rows; with `qt6` (the same comparisons
// measured by the programs built against Qt 6), their figures stand beside those of Qt 5.
std::string comparisonTable(const std::vector<ComparisonResult>& comparisons, Measure measure, TableStyle style,
    const std::vector<ComparisonResult>& qt6 = {});
// Per item at each size, and how that compares with the smallest size of the series.
std::string scalingTable(const std::vector<ScalingPoint>& points, TableStyle style);
std::string growthTable(const std::vector<GrowthResult>& growth, TableStyle style);

} // namespace ZQtUtilBench
