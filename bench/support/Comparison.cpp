/*
 * Turns registered rows into benchmark runs, then their times and outputs into tables and an exit
 * status. Static initialisers fill the registry before main; runBenchmarks folds its rows into
 * pairings, and each repetition of a side gets a slot in s_slots. While a run executes, result()
 * writes what it produced to the current slot, and the reporter adds the time afterwards, finding
 * the slot by its key. Once all runs are over, collect() looks up the same pairings again and
 * compares the two sides. Memory rows skip the slots: they are measured last, in child processes.
 */
#include "support/Comparison.h"

#include "support/Memory.h"
#include "support/Results.h"

#include <QApplication>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <regex>

namespace ZQtUtilBench {

namespace {

// Marks that no registered run is executing, so result() has no slot to write to.
constexpr std::size_t s_none = std::size_t(-1);

struct Registry
{
    std::vector<Comparison> comparisons;
    std::vector<AbsoluteGoal> absoluteGoals;
    std::vector<Scaling> scalings;
    // A child process is told which case to run by its position here, so parent and child must
    // register in the same order; both are the same program.
    std::vector<MemoryComparison> memory;
};

// A function-local static is built on first use, so registrations from other source files work
// whatever order their static initialisers run in.
Registry& registry()
{
    static Registry s_registry;
    return s_registry;
}

// One repetition of one run, as registered with Google Benchmark.
struct Slot
{
    std::string key; // "<name>#<number>[/<args>]", the way the reporter names its run
    // Also stays negative for a run that the filter left out, which is how sideOf() tells that a
    // repetition is absent.
    double ns = -1;  // real time per iteration; negative until it ran without error
    bool failed = false;
    std::vector<std::string> result;
    bool reported = false;
    bool agreed = true; // false if passes of the function produced different results
};

// Slots are referred to by index, not by pointer, because the vector grows while runs are being
// registered.
std::vector<Slot> s_slots;
std::size_t s_currentSlot = s_none;

// Has to match the way Google Benchmark writes arguments, since slot keys are built with it: {3,
// 1000} gives "/3/1000", and no arguments give an empty text.
std::string argsText(const std::vector<int64_t>& args)
{
    std::string text;
    for (const int64_t arg : args)
        text += '/' + std::to_string(arg);
    return text;
}

// The size goes last, after the run's own arguments: {4} with size 1000 becomes {4, 1000}.
Run withSize(Run run, int64_t size)
{
    run.args.push_back(size);
    return run;
}

// Two runs measured side by side (peer.function null for an absolute goal), with the slots
// of their repetitions in the order they ran: ours, peer, ours, peer...
struct Pairing
{
    Run ours;
    Run peer;
    std::vector<std::size_t> oursSlots;
    std::vector<std::size_t> peerSlots;

    // Identifies a pairing by names and arguments only. Iteration count and manual timing are not
    // part of it, so among runs that differ just in those, the first one registered sets them for
    // all.
    std::string key() const { return ours.name + argsText(ours.args) + '|' + peer.name + argsText(peer.args); }
};

class Pairings
{
public:
    // The pairing of these runs, registered once however many rows show it.
    Pairing& of(const Run& ours, const Run& peer)
    {
        // The returned reference lasts until a call adds another pairing, which may move the
        // vector's elements. collect() may hold it because it asks only for pairings that
        // runBenchmarks() has already added.
        Pairing candidate{ours, peer, {}, {}};
        const std::string key = candidate.key();
        const auto found = m_index.find(key);
        if (found != m_index.end())
            return m_pairings[found->second];
        m_index.emplace(key, m_pairings.size());
        m_pairings.push_back(std::move(candidate));
        return m_pairings.back();
    }

    // To be called once, after every pairing is known. Interleaving the sides exposes both to the
    // same slow drift of the machine, so the ratio within one repetition stays meaningful.
    void registerAll(int repetitions)
    {
        for (Pairing& pairing : m_pairings) {
            for (int repetition = 1; repetition <= repetitions; ++repetition) {
                pairing.oursSlots.push_back(registerRun(pairing.ours));
                if (pairing.peer.function)
                    pairing.peerSlots.push_back(registerRun(pairing.peer));
            }
        }
    }

private:
    // Each run of a benchmark gets a number of its own: "BM_GetPathSize#3/100000" (a run
    // compared with two peers is numbered on from its first pairing to its second).
    std::size_t registerRun(const Run& run)
    {
        // The count is kept per name and arguments, which makes each key unique: the second run of
        // BM_X with argument 1000 is named "BM_X#2", and its key is "BM_X#2/1000".
        const std::string name = run.name + '#' + std::to_string(++m_runsOf[run.name + argsText(run.args)]);
        const std::size_t slot = s_slots.size();
        s_slots.emplace_back();
        // The library appends the arguments to the name itself, so only the key carries them here,
        // not the registered name.
        s_slots.back().key = name + argsText(run.args);
        auto function = run.function;
        benchmark::internal::Benchmark* benchmark =
            benchmark::RegisterBenchmark(name.c_str(), [function, slot](benchmark::State& state) {
                // Google Benchmark may call the function several times while it looks for an
                // iteration count; all those calls report to this one slot.
                s_currentSlot = slot;
                function(state);
                s_currentSlot = s_none;
            });
        benchmark->Args(run.args)->Unit(benchmark::kMicrosecond);
        if (run.manualTime)
            benchmark->UseManualTime();
        else
            benchmark->UseRealTime();
        // Zero leaves the count to the library.
        if (run.iterations > 0)
            benchmark->Iterations(run.iterations);
        return slot;
    }

    std::vector<Pairing> m_pairings;
    std::map<std::string, std::size_t> m_index;
    std::map<std::string, int> m_runsOf;
};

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
    // Reached only by a value outside the enumerators above.
    return 1;
}

// The console output as usual, and the real time of every run in its slot.
class RecordingReporter : public benchmark::ConsoleReporter
{
public:
    // Colours only on a terminal, like the library's own default reporter.
    RecordingReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular)
    {
        // The keys are read once, here, so the reporter must be made after all runs are
        // registered.
        for (std::size_t slot = 0; slot < s_slots.size(); ++slot)
            m_slots.emplace(s_slots[slot].key, slot);
    }

    // Inside this class, Run is the library's report of a finished run, not the Run of
    // Comparison.h.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // The key is put together from the function name and arguments alone, because the full
            // run name also carries suffixes such as the iteration count or the kind of timing.
            std::string key = run.run_name.function_name;
            if (!run.run_name.args.empty())
                key += '/' + run.run_name.args;
            const auto found = m_slots.find(key);
            // Aggregates such as means are skipped; a slot takes the time of a single repetition.
            if (found == m_slots.end() || run.run_type != Run::RT_Iteration)
                continue;
            Slot& slot = s_slots[found->second];
            if (run.error_occurred)
                slot.failed = true;
            else
                slot.ns = run.GetAdjustedRealTime() * nanosecondsPerUnit(run.time_unit);
        }
    }

private:
    std::map<std::string, std::size_t> m_slots;
};

// What the repetitions of one side produced, if they all ran and agreed.
struct SideResult
{
    std::vector<double> ns;
    std::vector<std::string> result;
    bool complete = true; // every repetition ran
    bool agreed = true;   // every pass produced the same
};

// Gathers the slots of one side in repetition order. The first repetition that ran supplies the
// result, and later ones must equal it.
SideResult sideOf(const std::vector<std::size_t>& indices)
{
    SideResult side;
    for (const std::size_t index : indices) {
        const Slot& slot = s_slots[index];
        if (slot.ns < 0) {
            side.complete = false;
            continue;
        }
        side.ns.push_back(slot.ns);
        // A run that never called result() counts as disagreeing, so a benchmark cannot pass
        // without something to check.
        if (!slot.reported || !slot.agreed || (side.ns.size() > 1 && slot.result != side.result))
            side.agreed = false;
        if (side.ns.size() == 1)
            side.result = slot.result;
    }
    // No slots at all, as for the absent peer of an absolute goal, also means incomplete.
    side.complete = side.complete && !side.ns.empty();
    return side;
}

std::string joinedItems(const std::vector<std::string>& items)
{
    std::string text;
    for (const std::string& item : items)
        text += (text.empty() ? "" : ", ") + item;
    return text;
}

struct Check
{
    std::string text;
    bool same;
};

// Compares what both sides produced, leaving out the items known to differ.
Check compare(const std::vector<std::string>& ours, bool oursAgreed, const std::vector<std::string>* peer,
    bool peerAgreed, const KnownDifference& known)
{
    // The checks go from each side's own consistency to the comparison between them, as comparing
    // makes sense only when both sides are stable. A null peer means there is nothing to compare
    // with.
    if (!oursAgreed || ours.empty())
        return {"ZQtUtil's runs did not all produce " + joinedItems(ours), false};
    if (!peer)
        return {joinedItems(ours), true};
    if (!peerAgreed || peer->empty())
        return {"the peer's runs did not all produce " + joinedItems(*peer), false};
    // Must precede the loop below, which indexes both lists by the same position.
    if (peer->size() != ours.size())
        return {joinedItems(ours) + " beside " + joinedItems(*peer), false};
    for (std::size_t item = 0; item < ours.size(); ++item) {
        // Known items are counted from 0, while the message counts from 1: item 11 excused here is
        // the twelfth text.
        const bool excused = std::find(known.items.begin(), known.items.end(), item) != known.items.end();
        if (!excused && ours[item] != (*peer)[item])
            return {"item " + std::to_string(item + 1) + ": " + ours[item] + " beside " + (*peer)[item], false};
    }
    if (ours.size() == 1)
        return {ours.front(), true};
    // Relies on the known items being distinct and within the list: 12 texts with one known
    // difference read "the same 11 of 12 texts", followed by the reason.
    const std::size_t matched = ours.size() - known.items.size();
    if (known.items.empty())
        return {"the same " + std::to_string(matched) + " texts", true};
    return {
        "the same " + std::to_string(matched) + " of " + std::to_string(ours.size()) + " texts; " + known.why, true};
}

// Both sides' results, each the same over its repetitions, compared.
Check compareMemory(const MemoryFigures& figures)
{
    // Compares each result with the one before it. The list must not be empty, which holds because
    // at least one repetition runs and a failed measurement never gets here.
    const auto allSame = [](const std::vector<std::string>& results) {
        return std::equal(results.begin() + 1, results.end(), results.begin());
    };
    const std::vector<std::string> peer{figures.peerResults.front()};
    return compare(
        {figures.oursResults.front()}, allSame(figures.oursResults), &peer, allSame(figures.peerResults), {});
}

// --- the command line ---

struct Options
{
    int repetitions = 5;
    std::string filter;
};

// Takes the repetition count (and notes the filter) out of the options Google Benchmark reads.
Options takeOptions(int* argc, char** argv)
{
    // Compacts argv in place: kept is the next free position, and options that are not taken move
    // down to it.
    Options options;
    int kept = 1;
    for (int i = 1; i < *argc; ++i) {
        const std::string argument = argv[i];
        const std::string repetitions = "--benchmark_repetitions=";
        const std::string filter = "--benchmark_filter=";
        if (argument.rfind(repetitions, 0) == 0) {
            // Taken out because each repetition is registered as a run of its own; the library
            // would otherwise repeat every one of them again. Zero, negative or unreadable counts
            // become 1.
            options.repetitions = std::max(1, std::atoi(argument.c_str() + repetitions.size()));
            continue;
        }
        if (argument.rfind("--benchmark_display_aggregates_only", 0) == 0)
            continue;
        // The filter is only noted and stays in argv, since the library needs it for the timed
        // runs while runBenchmarks() applies it to the memory rows.
        if (argument.rfind(filter, 0) == 0)
            options.filter = argument.substr(filter.size());
        argv[kept++] = argv[i];
    }
    *argc = kept;
    // Keeps the convention that argv ends with a null pointer after the shortened count.
    argv[kept] = nullptr;
    return options;
}

// Runs after the benchmarks. A row whose runs were filtered out or failed is dropped here;
// failures still reach the exit status through Slot::failed.
Results collect(Pairings& pairings)
{
    const Registry& r = registry();
    Results results;
    for (const Comparison& c : r.comparisons) {
        const Pairing& pairing = pairings.of(c.ours, c.peer);
        const SideResult ours = sideOf(pairing.oursSlots);
        const SideResult peer = sideOf(pairing.peerSlots);
        if (!ours.complete || !peer.complete)
            continue;
        const Check check = compare(ours.result, ours.agreed, &peer.result, peer.agreed, c.known);
        results.comparisons.push_back(
            {Measure::Time, c.title, c.peerLabel, ours.ns, peer.ns, c.goal, check.text, check.same});
    }
    // The empty Run must be the same as at registration, or the lookup would miss the pairing and
    // add one without slots.
    for (const AbsoluteGoal& g : r.absoluteGoals) {
        const SideResult ours = sideOf(pairings.of(g.ours, Run()).oursSlots);
        if (!ours.complete)
            continue;
        const Check check = compare(ours.result, ours.agreed, nullptr, true, {});
        results.comparisons.push_back(
            {Measure::Time, g.title, std::string(), ours.ns, {}, g.goalNs, check.text, check.same});
    }
    for (const Scaling& s : r.scalings) {
        for (const int64_t size : s.sizes) {
            const Run peerRun = s.peer.function ? withSize(s.peer, size) : Run();
            const Pairing& pairing = pairings.of(withSize(s.ours, size), peerRun);
            SideResult ours = sideOf(pairing.oursSlots);
            SideResult peer = sideOf(pairing.peerSlots);
            if (!ours.complete)
                continue;
            // Turns time per iteration into time per item: 50000 ns for 1000 items becomes 50 ns.
            for (double& ns : ours.ns)
                ns /= double(size);
            for (double& ns : peer.ns)
                ns /= double(size);
            // Without a complete peer the point is still shown, with our figures alone.
            const bool withPeer = s.peer.function && peer.complete;
            const Check check = compare(ours.result, ours.agreed, withPeer ? &peer.result : nullptr, peer.agreed, {});
            results.scaling.push_back({s.series, s.unit, size, ours.ns, withPeer ? s.peerLabel : std::string(),
                withPeer ? peer.ns : std::vector<double>(), check.text, check.same});
        }
        if (s.growthGoal <= 0)
            continue;
        // These pointers into results.scaling stay valid because nothing is added to it before
        // their last use.
        std::vector<const ScalingPoint*> points;
        for (const ScalingPoint& p : results.scaling) {
            if (p.series == s.series)
                points.push_back(&p);
        }
        // Growth needs both ends of the size list. If a filter left out the largest size, the
        // remaining points would give a ratio over a shorter range, so no row is written. The
        // count is tested first because front() needs an element.
        if (points.size() < 2 || points.front()->items != s.sizes.front() || points.back()->items != s.sizes.back())
            continue;
        // Pairs repetitions by position: 60 ns at the largest size over 50 ns at the smallest
        // gives 1.2. An absent peer yields an empty list.
        const auto ratios = [](const std::vector<double>& largest, const std::vector<double>& smallest) {
            std::vector<double> ratios;
            for (std::size_t i = 0; i < largest.size() && i < smallest.size(); ++i)
                ratios.push_back(largest[i] / smallest[i]);
            return ratios;
        };
        results.growth.push_back(
            {s.series, points.front()->items, points.back()->items, ratios(points.back()->ours, points.front()->ours),
                s.growthGoal, ratios(points.back()->peer, points.front()->peer)});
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

// Sizes are expected in ascending order, because the growth figure takes the first as the smallest
// and the last as the largest.
bool registerScaling(Scaling scaling)
{
    registry().scalings.push_back(std::move(scaling));
    return true;
}

bool registerMemoryComparison(MemoryComparison comparison)
{
    registry().memory.push_back(std::move(comparison));
    return true;
}

void result(const std::string& item)
{
    result(std::vector<std::string>{item});
}

void result(const std::vector<std::string>& items)
{
    // A memory child has no slots; its result is kept for the record it prints to the parent.
    if (inMemoryChild()) {
        setMemoryChildResult(items);
        return;
    }
    if (s_currentSlot == s_none)
        return;
    Slot& slot = s_slots[s_currentSlot];
    // The first pass sets the result and later ones are only compared with it. Once agreed is
    // false, it stays so.
    if (!slot.reported) {
        slot.result = items;
        slot.reported = true;
    } else if (slot.result != items) {
        slot.agreed = false;
    }
}

int runBenchmarks(int argc, char** argv)
{
    // Comes before the application object, because a memory child creates its own and never
    // returns from this call.
    runMemoryChildIfAsked(argc, argv, registry().memory);
    QApplication application(argc, argv);
    // Has to run before Initialize(), which would consume the repetition option itself.
    const Options options = takeOptions(&argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    const Registry& r = registry();
    Pairings pairings;
    // Adds every pairing before any run is registered; collect() must later ask for the same ones,
    // built in the same way.
    for (const Comparison& c : r.comparisons)
        pairings.of(c.ours, c.peer);
    for (const AbsoluteGoal& g : r.absoluteGoals)
        pairings.of(g.ours, Run());
    for (const Scaling& s : r.scalings) {
        for (const int64_t size : s.sizes)
            pairings.of(withSize(s.ours, size), s.peer.function ? withSize(s.peer, size) : Run());
    }
    pairings.registerAll(options.repetitions);

    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    Results results = collect(pairings);
    bool memoryFailed = false;
    for (std::size_t index = 0; index < r.memory.size(); ++index) {
        // Memory rows are matched by title, whereas the library matches timed runs by benchmark
        // name.
        if (!options.filter.empty() && !std::regex_search(r.memory[index].title, std::regex(options.filter)))
            continue;
        const MemoryComparison& m = r.memory[index];
        MemoryFigures figures;
        if (!measureMemory(index, m, options.repetitions, &figures)) {
            // A failed row is left out of the table, but the remaining ones are still measured.
            memoryFailed = true;
            continue;
        }
        const Check check = compareMemory(figures);
        results.comparisons.push_back(
            {Measure::Memory, m.title, m.peerLabel, figures.ours, figures.peer, m.goal, check.text, check.same});
    }

    for (const Measure measure : {Measure::Time, Measure::Memory}) {
        if (std::any_of(results.comparisons.begin(), results.comparisons.end(),
                [measure](const ComparisonResult& c) { return c.measure == measure; }))
            std::printf("\n%s", comparisonTable(results.comparisons, measure, TableStyle::Console).c_str());
    }
    if (!results.scaling.empty())
        std::printf("\n%s", scalingTable(results.scaling, TableStyle::Console).c_str());
    if (!results.growth.empty())
        std::printf("\n%s", growthTable(results.growth, TableStyle::Console).c_str());

    // Appending is optional, and failing to write ends with 1 at once, after the tables have been
    // printed.
    const QByteArray resultsFile = qgetenv("ZQTUTIL_BENCH_RESULTS");
    if (!resultsFile.isEmpty() && !appendResults(resultsFile.toStdString(), results)) {
        std::fprintf(stderr, "cannot write the results to %s\n", resultsFile.constData());
        return 1;
    }
    int status = 0;
    if (!results.allSame()) {
        std::fprintf(stderr, "\nsome results differ from their peer's: see the checked column\n");
        status = 1;
    }
    // Both kinds of trouble are reported when both occur, so this does not depend on the check
    // above.
    if (memoryFailed || std::any_of(s_slots.begin(), s_slots.end(), [](const Slot& slot) { return slot.failed; })) {
        std::fprintf(stderr, "\nsome benchmarks failed: see their errors above\n");
        status = 1;
    }
    return status;
}

} // namespace ZQtUtilBench
