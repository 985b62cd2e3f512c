#include "support/Comparison.h"

#include <benchmark/benchmark.h>

#include <QByteArray>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <vector>

namespace ZQtUtilBench {

namespace {

std::vector<Comparison>& comparisons()
{
    static std::vector<Comparison> s_comparisons;
    return s_comparisons;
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

// The console output as usual, plus the real time of every run by benchmark name.
class RecordingReporter : public benchmark::ConsoleReporter
{
public:
    // Colours only on a terminal, like the library's own default reporter.
    RecordingReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // With repetitions, the mean stands for the benchmark; otherwise its single run.
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            const double ns = run.GetAdjustedRealTime() * nanosecondsPerUnit(run.time_unit);
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "mean")
                realTimeNs[run.run_name.str()] = ns;
            else if (run.run_type == Run::RT_Iteration && run.repetitions <= 1)
                realTimeNs[run.benchmark_name()] = ns;
        }
    }

    std::map<std::string, double> realTimeNs;
};

} // namespace

std::string readableTime(double ns)
{
    char text[32];
    if (ns < 1e3)
        std::snprintf(text, sizeof text, "%.1f ns", ns);
    else if (ns < 1e6)
        std::snprintf(text, sizeof text, "%.2f us", ns / 1e3);
    else if (ns < 1e9)
        std::snprintf(text, sizeof text, "%.2f ms", ns / 1e6);
    else
        std::snprintf(text, sizeof text, "%.2f s", ns / 1e9);
    return text;
}

bool registerComparison(Comparison comparison)
{
    comparisons().push_back(std::move(comparison));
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

    const QByteArray ratiosFile = qgetenv("ZQTUTIL_BENCH_RATIOS");
    std::ofstream ratios;
    if (!ratiosFile.isEmpty())
        ratios.open(ratiosFile.constData(), std::ios::app);

    std::printf("\n%-52s %14s %14s %8s %6s  %s\n", "comparison", "ZQtUtil", "peer", "ratio", "goal", "met");
    for (const Comparison& c : comparisons()) {
        const auto ours = reporter.realTimeNs.find(c.ours);
        const auto peer = reporter.realTimeNs.find(c.peer);
        if (ours == reporter.realTimeNs.end() || peer == reporter.realTimeNs.end())
            continue; // not selected by --benchmark_filter
        const double ratio = ours->second / peer->second;
        const char* met = ratio <= c.goal ? "yes" : "NO";
        std::printf("%-52s %14s %14s %8.3f %6.2f  %s\n", c.title.c_str(), readableTime(ours->second).c_str(),
            readableTime(peer->second).c_str(), ratio, c.goal, met);
        if (ratios.is_open())
            ratios << c.title << '\t' << ours->second << '\t' << peer->second << '\t' << ratio << '\t' << c.goal << '\t'
                   << met << '\n';
    }
    return 0;
}

} // namespace ZQtUtilBench
