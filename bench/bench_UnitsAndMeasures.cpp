// Formatting sizes and durations: FormatFileSize and FormatDuration beside KFormat's
// formatByteSize and formatDuration, on the same inputs, one pass over all of them per
// iteration. KFormat is set up to write what FormatFileSize and FormatDuration write (the C
// locale; the hours folded into the minutes below an hour); where it cannot, the report says
// which texts differ.
#include "support/Comparison.h"

#include <Util/UnitsAndMeasures.h>

#include <KFormat>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace Zelvan::Util;

namespace {

const std::vector<uint64_t> s_sizes{0, 512, 1023, 1536, 100000, 1600000, 734003200, 999999999, 1500000000, 4700000000,
    5000000000000, 18000000000000000000u};

// Milliseconds: under a second, seconds, minutes, hours, more than a day.
const std::vector<uint64_t> s_durations{0, 999, 1500, 59999, 60000, 754321, 3599999, 3600000, 5025678, 90061001};

constexpr uint64_t s_hour = 3600000;

QString ours(uint64_t size)
{
    return FormatFileSize(size, 1, SizeUnit::Bytes, KiloSize::Binary);
}

QString peer(const KFormat& format, uint64_t size)
{
    return format.formatByteSize(double(size), 1, KFormat::JEDECBinaryDialect);
}

QString oursDuration(uint64_t msecs)
{
    return FormatDuration(int64_t(msecs) * 1000, false);
}

QString peerDuration(const KFormat& format, uint64_t msecs)
{
    const KFormat::DurationFormatOptions hours = msecs < s_hour ? KFormat::FoldHours : KFormat::DefaultDuration;
    return format.formatDuration(msecs, hours | KFormat::ShowMilliseconds);
}

// Formats every input once per iteration, then once more, untimed, for the check.
template <class Format>
void FormatAll(benchmark::State& state, const std::vector<uint64_t>& inputs, Format format)
{
    for (auto _ : state) {
        for (const uint64_t input : inputs)
            benchmark::DoNotOptimize(format(input));
    }
    std::vector<std::string> texts;
    for (const uint64_t input : inputs)
        texts.push_back(format(input).toStdString());
    ZQtUtilBench::result(texts);
    state.SetItemsProcessed(state.iterations() * int64_t(inputs.size()));
}

void BM_FormatFileSize(benchmark::State& state)
{
    FormatAll(state, s_sizes, ours);
}

void BM_KFormat_FormatByteSize(benchmark::State& state)
{
    const KFormat format{QLocale::c()};
    FormatAll(state, s_sizes, [&format](uint64_t size) { return peer(format, size); });
}

void BM_FormatDuration(benchmark::State& state)
{
    FormatAll(state, s_durations, oursDuration);
}

void BM_KFormat_FormatDuration(benchmark::State& state)
{
    const KFormat format{QLocale::c()};
    FormatAll(state, s_durations, [&format](uint64_t msecs) { return peerDuration(format, msecs); });
}

} // namespace

ZQTUTIL_BENCH_COMPARE("FormatFileSize, 12 sizes", ZQTUTIL_BENCH_RUN(BM_FormatFileSize), "KFormat::formatByteSize",
    ZQTUTIL_BENCH_RUN(BM_KFormat_FormatByteSize), 1.0, {{11}, "KFormat goes on past TB: 15.6 EB beside 16370904.6 TB"});
ZQTUTIL_BENCH_COMPARE("FormatDuration, 10 durations", ZQTUTIL_BENCH_RUN(BM_FormatDuration), "KFormat::formatDuration",
    ZQTUTIL_BENCH_RUN(BM_KFormat_FormatDuration), 1.0,
    {{0, 1, 2, 3}, "below a minute KFormat writes the minutes: 0:00.999 beside 0.999"});
