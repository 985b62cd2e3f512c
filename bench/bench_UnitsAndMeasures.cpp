// Formatting sizes and durations: FormatFileSize and FormatDuration beside KFormat's
// formatByteSize and formatDuration (with milliseconds), on the same inputs, one pass over
// all of them per iteration.
#include "support/Comparison.h"

#include <Util/UnitsAndMeasures.h>

#include <KFormat>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

using namespace Zelvan::Util;

namespace {

const std::vector<uint64_t> s_sizes{0, 512, 1023, 1536, 100000, 1600000, 734003200, 999999999, 1500000000, 4700000000,
    5000000000000, 18000000000000000000u};

// Milliseconds: under a second, seconds, minutes, hours, more than a day.
const std::vector<uint64_t> s_durations{0, 999, 1500, 59999, 60000, 754321, 3599999, 3600000, 5025678, 90061001};

void BM_FormatFileSize(benchmark::State& state)
{
    for (auto _ : state) {
        for (const uint64_t size : s_sizes)
            benchmark::DoNotOptimize(FormatFileSize(size, 1, SizeUnit::Bytes, KiloSize::Binary));
    }
    state.SetItemsProcessed(state.iterations() * int64_t(s_sizes.size()));
}

void BM_KFormat_FormatByteSize(benchmark::State& state)
{
    const KFormat format;
    for (auto _ : state) {
        for (const uint64_t size : s_sizes)
            benchmark::DoNotOptimize(format.formatByteSize(double(size), 1, KFormat::JEDECBinaryDialect));
    }
    state.SetItemsProcessed(state.iterations() * int64_t(s_sizes.size()));
}

void BM_FormatDuration(benchmark::State& state)
{
    for (auto _ : state) {
        for (const uint64_t msecs : s_durations)
            benchmark::DoNotOptimize(FormatDuration(int64_t(msecs) * 1000, false));
    }
    state.SetItemsProcessed(state.iterations() * int64_t(s_durations.size()));
}

void BM_KFormat_FormatDuration(benchmark::State& state)
{
    const KFormat format;
    for (auto _ : state) {
        for (const uint64_t msecs : s_durations)
            benchmark::DoNotOptimize(format.formatDuration(msecs, KFormat::ShowMilliseconds));
    }
    state.SetItemsProcessed(state.iterations() * int64_t(s_durations.size()));
}

} // namespace

BENCHMARK(BM_FormatFileSize)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_KFormat_FormatByteSize)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_FormatDuration)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_KFormat_FormatDuration)->Unit(benchmark::kMicrosecond)->UseRealTime();

ZQTUTIL_BENCH_COMPARE(
    "FormatFileSize, 12 sizes", "BM_FormatFileSize", "KFormat::formatByteSize", "BM_KFormat_FormatByteSize", 1.0);
ZQTUTIL_BENCH_COMPARE(
    "FormatDuration, 10 durations", "BM_FormatDuration", "KFormat::formatDuration", "BM_KFormat_FormatDuration", 1.0);
