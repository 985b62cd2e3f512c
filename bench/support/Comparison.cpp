#include "support/Comparison.h"

#include "support/Results.h"

#include <benchmark/benchmark.h>

#include <QByteArray>

#include <unistd.h>

#include <cstdio>
#include <map>

namespace ZQtUtilBench {

namespace {

struct Registry
{
    std::vector<Comparison> comparisons;
    std::vector<AbsoluteGoal> absoluteGoals;
    std::vector<Scaling> scalings;
};

Registry& registry()
{
    static Registry s_registry;
    return s_registry;
}

double nanosecondsPerUnit(benchmark::TimeUnit unit)
{
    switch (unit) {
    case benchmark::kNanosecond:
        return 1;
    case benchmark::kMicrosecond:
        return 1e3;
    case benchmark::kMillisecond:
        return 1e6;
    case benchmark::kSecond:
        return 1e9;
    }
    return 1;
}

// The console output as usual, plus the real time of every benchmark by its name.
class RecordingReporter : public benchmark::ConsoleReporter
{
public:
    // Colours only on a terminal, like the library's own default reporter.
    RecordingReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty())
                name += '/' + run.run_name.args;
            const double ns = run.GetAdjustedRealTime() * nanosecondsPerUnit(run.time_unit);
            Measured& measured = m_measured[name];
            if (run.run_type == Run::RT_Iteration && run.repetitions <= 1)
                measured.median = ns;
            else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                measured.median = ns;
            else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "mean")
                measured.mean = ns;
            else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "stddev")
                measured.stddev = ns;
        }
    }

    // False if the benchmark did not run (not selected, or failed).
    bool figure(const std::string& name, Figure* figure) const
    {
        const auto found = m_measured.find(name);
        if (found == m_measured.end() || found->second.median < 0)
            return false;
        const Measured& m = found->second;
        figure->ns = m.median;
        figure->cv = m.mean > 0 && m.stddev >= 0 ? m.stddev / m.mean : -1;
        return true;
    }

private:
    struct Measured
    {
        double median = -1;
        double mean = -1;
        double stddev = -1;
    };
    std::map<std::string, Measured> m_measured;
};

Results collect(const RecordingReporter& reporter)
{
    const Registry& r = registry();
    Results results;
    for (const Comparison& c : r.comparisons) {
        ComparisonResult result{c.title, c.peerLabel, {}, {}, c.goal};
        if (reporter.figure(c.ours, &result.ours) && reporter.figure(c.peer, &result.peer))
            results.comparisons.push_back(result);
    }
    for (const AbsoluteGoal& g : r.absoluteGoals) {
        ComparisonResult result{g.title, std::string(), {}, {}, g.goalNs};
        if (reporter.figure(g.ours, &result.ours))
            results.comparisons.push_back(result);
    }
    for (const Scaling& s : r.scalings) {
        for (const long long size : s.sizes) {
            const std::string argument = '/' + std::to_string(size);
            ScalingPoint point{s.series, s.unit, size, {}, s.peerLabel, {}};
            if (!reporter.figure(s.ours + argument, &point.ours))
                continue;
            point.ours.ns /= double(size);
            if (!s.peer.empty() && reporter.figure(s.peer + argument, &point.peer))
                point.peer.ns /= double(size);
            else
                point.peer = Figure();
            results.scaling.push_back(point);
        }
    }
    return results;
}

} // namespace

bool registerComparison(Comparison comparison)
{
    registry().comparisons.push_back(std::move(comparison));
    return true;
}

bool registerAbsoluteGoal(AbsoluteGoal goal)
{
    registry().absoluteGoals.push_back(std::move(goal));
    return true;
}

bool registerScaling(Scaling scaling)
{
    registry().scalings.push_back(std::move(scaling));
    return true;
}

int runBenchmarks(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const Results results = collect(reporter);
    if (!results.comparisons.empty())
        std::printf("\n%s", comparisonTable(results.comparisons, TableStyle::Console).c_str());
    if (!results.scaling.empty())
        std::printf("\n%s", scalingTable(results.scaling, TableStyle::Console).c_str());

    const QByteArray resultsFile = qgetenv("ZQTUTIL_BENCH_RESULTS");
    if (!resultsFile.isEmpty() && !appendResults(resultsFile.toStdString(), results)) {
        std::fprintf(stderr, "cannot write the results to %s\n", resultsFile.constData());
        return 1;
    }
    return 0;
}

} // namespace ZQtUtilBench
