/*
 * Measures how much memory a case needs by starting the program again for each case, so that no
 * case inherits the peak of another. In the parent, measureMemory() has runCase() start a child
 * with an option naming comparison, side and item count, and reads one tab-separated record from
 * its output. In the child, runMemoryChildIfAsked() recognises the option and hands over to
 * runChild(), which lowers the peak, runs the case and prints that record. The static variables
 * hold the child's state between these steps.
 */
#include "support/Memory.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace ZQtUtilBench {

namespace {

constexpr char s_option[] = "--zqtutil-memory=";
constexpr char s_record[] = "zqtutil-memory";

bool s_inChild = false;
std::vector<std::string> s_childResult;
// Negative until measurePeak() has run, which tells runChild() whether the case measured itself.
long long s_peakBytes = -1;

// The process's peak resident size so far (VmHWM: getrusage's maximum would also count the
// memory of the parent this child was forked from).
long long peakResidentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly | QIODevice::Text)) {
        // Reads until an empty line comes back instead of relying on the file size, which /proc
        // reports as zero. A blank line would still hold its newline.
        for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
            // The value is in kB: "VmHWM: 5120 kB" gives 5120 * 1024 = 5242880 bytes.
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
        }
    }
    return -1;
}

// Lowers the peak to what the process holds now, so that what start-up held and gave back
// does not hide what the case adds; false where the system refuses.
bool resetPeak()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
}

// Null for an unknown side, and also for "base" when the comparison has none.
MemoryCase caseOf(const MemoryComparison& comparison, const std::string& side)
{
    if (side == "ours")
        return comparison.ours;
    if (side == "peer")
        return comparison.peer;
    return side == "base" ? comparison.base : nullptr;
}

// "<comparison>,<side>,<items>": runs that case, prints its peak and result and ends the
// process.
[[noreturn]] void runChild(
    int argc, char** argv, const std::vector<MemoryComparison>& comparisons, const std::string& request)
{
    s_inChild = true;
    // No widgets, no fonts: the case's own memory is what the process adds.
    QCoreApplication application(argc, argv);
    int index = -1;
    int items = 0;
    char side[16] = {};
    // The width of 15 leaves room for the terminating null in side. A request such as
    // "0,ours,1000" fills all three fields.
    const bool parsed = std::sscanf(request.c_str(), "%d,%15[a-z],%d", &index, side, &items) == 3 && index >= 0
        && index < int(comparisons.size());
    const MemoryCase memoryCase = parsed ? caseOf(comparisons[std::size_t(index)], side) : nullptr;
    if (!memoryCase) {
        std::fprintf(stderr, "no memory case %s\n", request.c_str());
        std::_Exit(2);
    }
    // Done after the application object exists, so its start-up peak is not charged to the case.
    if (!resetPeak()) {
        std::fprintf(stderr, "cannot reset the peak memory of the process\n");
        std::_Exit(2);
    }
    memoryCase(items);
    // For a case that did not measure itself. Reading after it returned still works, since the
    // peak does not fall when memory is freed.
    if (s_peakBytes < 0)
        measurePeak();
    std::string result;
    for (const std::string& item : s_childResult)
        result += (result.empty() ? "" : ", ") + item;
    // The parent expects this record first on standard output and splits it at tabs, so a case
    // should print nothing there and keep tabs out of its result.
    std::printf("%s\t%lld\t%s\n", s_record, s_peakBytes, result.c_str());
    // _Exit() does not flush the stdio buffers, so the record would be lost without this.
    std::fflush(stdout);
    // Whatever the case left behind (a worker still blocked) goes with the process.
    std::_Exit(0);
}

struct ChildFigure
{
    long long peak = -1;
    std::string result;
};

// Needs an application object in the parent for the program's path. The peak stays -1 if the child
// crashes, exits with an error or prints no valid record.
ChildFigure runCase(std::size_t comparison, const char* side, int items)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
        {QString::fromLatin1(s_option) + QString("%1,%2,%3").arg(comparison).arg(side).arg(items)});
    ChildFigure figure;
    // Waits without a time limit, so a case that never ends holds up the whole run.
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return figure;
    const QStringList fields = QString::fromUtf8(child.readAllStandardOutput()).trimmed().split('\t');
    // Two fields are enough: with an empty result, trimmed() also removes the last tab, and
    // value(2) then gives an empty text.
    if (fields.size() >= 2 && fields[0] == QLatin1String(s_record)) {
        figure.peak = fields[1].toLongLong();
        figure.result = fields.value(2).toStdString();
    }
    return figure;
}

} // namespace

void runMemoryChildIfAsked(int argc, char** argv, const std::vector<MemoryComparison>& comparisons)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], s_option, std::strlen(s_option)) == 0)
            runChild(argc, argv, comparisons, argv[i] + std::strlen(s_option));
    }
}

bool inMemoryChild()
{
    return s_inChild;
}

void setMemoryChildResult(const std::vector<std::string>& items)
{
    s_childResult = items;
}

void measurePeak()
{
    // A later call replaces the figure of an earlier one.
    s_peakBytes = peakResidentBytes();
}

// The item count must not be zero, as the figures are divided by it. On failure, earlier rounds
// remain in figures, and the caller has to discard them.
bool measureMemory(std::size_t index, const MemoryComparison& m, int repetitions, MemoryFigures* figures)
{
    for (int repetition = 0; repetition < repetitions; ++repetition) {
        const ChildFigure ours = runCase(index, "ours", m.items);
        const ChildFigure peer = runCase(index, "peer", m.items);
        // A given base case serves both sides and runs once per round; otherwise each side is run
        // again with no items.
        const ChildFigure oursBase = m.base ? runCase(index, "base", m.items) : runCase(index, "ours", 0);
        const ChildFigure peerBase = m.base ? oursBase : runCase(index, "peer", 0);
        if (ours.peak < 0 || peer.peak < 0 || oursBase.peak < 0 || peerBase.peak < 0) {
            std::fprintf(stderr, "%s: a memory case failed\n", m.title.c_str());
            return false;
        }
        std::printf("%s #%d: ZQtUtil %lld, peer %lld, baselines %lld and %lld bytes at peak\n", m.title.c_str(),
            repetition + 1, ours.peak, peer.peak, oursBase.peak, peerBase.peak);
        // With a peak of 13000000 bytes, a baseline of 5000000 and 10000 items, this gives 800
        // bytes per item.
        figures->ours.push_back(double(ours.peak - oursBase.peak) / m.items);
        figures->peer.push_back(double(peer.peak - peerBase.peak) / m.items);
        figures->oursResults.push_back(ours.result);
        figures->peerResults.push_back(peer.result);
    }
    return true;
}

} // namespace ZQtUtilBench
