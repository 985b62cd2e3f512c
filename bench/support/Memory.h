#pragma once

// The memory rows: each case runs in a child process of the benchmark program itself, which
// reports the case's peak and result on its standard output.

#include "support/Comparison.h"

#include <string>
#include <vector>

namespace ZQtUtilBench {

// If the command line asks for a memory case of `comparisons` (as measureMemory asks its
// children), runs it, prints its figures and ends the process; otherwise returns.
void runMemoryChildIfAsked(int argc, char** argv, const std::vector<MemoryComparison>& comparisons);
// True inside such a child, where result() belongs to the case.
bool inMemoryChild();
void setMemoryChildResult(const std::vector<std::string>& items);

// What the repetitions of one memory comparison gave: bytes per item above the baseline,
// repetition by repetition, and what each side's cases produced.
struct MemoryFigures
{
    std::vector<double> ours;
    std::vector<double> peer;
    std::vector<std::string> oursResults;
    std::vector<std::string> peerResults;
};

// Runs `repetitions` rounds of comparison `index`: ZQtUtil's case, the peer's, and their
// baselines, each in a child process. False (with the reason on the standard error) if a
// child failed.
bool measureMemory(std::size_t index, const MemoryComparison& comparison, int repetitions, MemoryFigures* figures);

} // namespace ZQtUtilBench
