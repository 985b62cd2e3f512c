/*
 * Stores benchmark records as tab-separated lines and turns them into console or Markdown tables.
 * appendResults writes one line per record and readResults parses it back by position, so the two
 * must agree on field order and field count. Only measured figures and goals are stored; ratios,
 * medians and verdicts are worked out again whenever a table is drawn. The table functions format
 * each record into a row of text cells, and Table then aligns those cells.
 */
#include "support/Results.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

namespace ZQtUtilBench {

namespace {

constexpr char s_comparisonRecord[] = "comparison";
constexpr char s_scalingRecord[] = "scaling";
constexpr char s_growthRecord[] = "growth";

// Neighbouring separators give empty fields, and empty text gives one empty field, so the result
// has at least one element. readResults relies on that when it looks at f[0] of a blank line.
std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> fields;
    std::string::size_type start = 0;
    for (;;) {
        const std::string::size_type end = text.find(separator, start);
        fields.push_back(text.substr(start, end - start));
        if (end == std::string::npos)
            return fields;
        start = end + 1;
    }
}

// Text that does not start with a number, or is out of range, reads as 0 instead of throwing, so
// one damaged field does not stop the reading of a file.
double number(const std::string& field)
{
    try {
        return std::stod(field);
    } catch (...) {
        return 0;
    }
}

std::vector<double> numbers(const std::string& field)
{
    std::vector<double> values;
    // split would return one empty field here, which would read as a single 0. The guard keeps an
    // absent list empty, and the tables test for that to see whether there is a peer.
    if (!field.empty()) {
        for (const std::string& value : split(field, ','))
            values.push_back(number(value));
    }
    return values;
}

std::string joined(const std::vector<double>& values)
{
    std::ostringstream out;
    // The default of six digits would turn 1234567.891 into 1.23457e+06; ten digits keep it whole.
    out.precision(10);
    for (std::size_t i = 0; i < values.size(); ++i)
        out << (i ? "," : "") << values[i];
    return out.str();
}

// A text as one field: no tabs or line breaks.
std::string field(std::string text)
{
    // A tab inside a text would add a field and make readResults skip the record; a line break
    // would cut the record in two.
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\t' || c == '\n'; }, ' ');
    return text;
}

// The pattern must take exactly one double. Text beyond 63 characters is cut off.
std::string format(const char* pattern, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// "10,000 entries": a count of items in the unit's plural.
std::string itemsText(long long items, const std::string& unit)
{
    const std::string digits = grouped(items);
    // Only exactly 1 takes the singular, so 0 reads as "0 files".
    if (items == 1)
        return digits + ' ' + unit;
    if (!unit.empty() && unit.back() == 'y')
        return digits + ' ' + unit.substr(0, unit.size() - 1) + "ies";
    return digits + ' ' + unit + 's';
}

// "0.81–0.88": the lowest and highest of the pairs' ratios.
std::string spreadText(const std::vector<double>& ratios)
{
    // One repetition has no spread, and none would leave no element to dereference below.
    if (ratios.size() < 2)
        return "-";
    const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
    return format("%.2f", *low) + "–" + format("%.2f", *high);
}

// "38.52 ms ±2%": the median with half the range of the repetitions around it.
std::string figureText(const std::vector<double>& values, Measure measure)
{
    const double middle = median(values);
    std::string text = measure == Measure::Time ? readableTime(middle) : readableBytes(middle);
    // Half the range is given as a share of the median: 38, 39 and 40 ns have the median 39, and
    // (40 - 38) / 2 / 39 is 2.6%, shown as ±3%. A median of 0 would divide by zero, so it gets no
    // range.
    if (values.size() > 1 && middle > 0) {
        const auto [low, high] = std::minmax_element(values.begin(), values.end());
        text += format(" ±%.0f%%", (*high - *low) / 2 / middle * 100);
    }
    return text;
}

std::string checkText(const std::string& check, bool same, TableStyle style)
{
    if (same)
        return check;
    return (style == TableStyle::Markdown ? "**DIFFERENT**: " : "DIFFERENT: ") + check;
}

// `met` comes from the caller because the verdict depends on pairsRequired and not on every pair
// passing: four of five reads "yes (4/5)".
std::string verdictText(bool hasGoal, bool met, int pairsMet, std::size_t pairs, TableStyle style)
{
    if (!hasGoal)
        return "-";
    const std::string counted = " (" + std::to_string(pairsMet) + "/" + std::to_string(pairs) + ")";
    if (met)
        return "yes" + counted;
    return (style == TableStyle::Markdown ? "**no**" : "NO") + counted;
}

// The caller formats `value`, since a goal may be a time, a plain ratio or a growth factor; `goal`
// itself only decides whether there is one to show.
std::string goalText(double goal, TableStyle style, const std::string& value)
{
    return goal > 0 ? (style == TableStyle::Markdown ? "≤ " : "<= ") + value : "-";
}

// Rows of cells, drawn as fixed-width console columns or as a Markdown table. `right`
// says which columns hold figures (right-aligned).
class Table
{
public:
    // The header, `right` and every added row must have the same number of cells, because drawing
    // uses one column index for all of them without a check.
    Table(std::vector<std::string> header, std::vector<bool> right)
        : m_header(std::move(header)), m_right(std::move(right))
    {}

    void add(std::vector<std::string> row) { m_rows.push_back(std::move(row)); }

    std::string draw(TableStyle style) const
    {
        std::ostringstream out;
        if (style == TableStyle::Markdown) {
            // Empty widths switch the padding off; Markdown aligns its columns through the marker
            // row below the header.
            line(out, m_header, "| ", " | ", " |", {});
            out << '|';
            for (const bool right : m_right)
                out << (right ? "---:|" : "---|");
            out << '\n';
            for (const std::vector<std::string>& row : m_rows)
                line(out, row, "| ", " | ", " |", {});
        } else {
            // Every row has to be measured before the first line goes out, as the widest cell may
            // be in the last one.
            std::vector<std::size_t> widths(m_header.size());
            for (std::size_t column = 0; column < widths.size(); ++column) {
                widths[column] = displayWidth(m_header[column]);
                for (const std::vector<std::string>& row : m_rows)
                    widths[column] = std::max(widths[column], displayWidth(row[column]));
            }
            line(out, m_header, "", "  ", "", widths);
            for (const std::vector<std::string>& row : m_rows)
                line(out, row, "", "  ", "", widths);
        }
        return out.str();
    }

private:
    // Characters, not bytes: figures carry "±", "×" and "–".
    static std::size_t displayWidth(const std::string& text)
    {
        // In UTF-8 every byte after the first of a character has the form 10xxxxxx. Leaving those
        // out counts "±", two bytes long, as one.
        return std::size_t(std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xc0) != 0x80; }));
    }

    void line(std::ostringstream& out, const std::vector<std::string>& cells, const char* start, const char* between,
        const char* end, const std::vector<std::size_t>& widths) const
    {
        out << start;
        for (std::size_t column = 0; column < cells.size(); ++column) {
            if (column > 0)
                out << between;
            // The subtraction cannot go below zero: each width is the maximum over the same cells
            // that are drawn here.
            const std::string padding =
                widths.empty() ? std::string() : std::string(widths[column] - displayWidth(cells[column]), ' ');
            // Figures are padded in front so that their ends line up. A left-aligned last column
            // gets no padding, which avoids trailing spaces.
            if (m_right[column])
                out << padding << cells[column];
            else
                out << cells[column] << (column + 1 < cells.size() ? padding : std::string());
        }
        out << end << '\n';
    }

    std::vector<std::string> m_header;
    std::vector<bool> m_right;
    std::vector<std::vector<std::string>> m_rows;
};

} // namespace

std::string grouped(long long number)
{
    std::string digits = std::to_string(number);
    // Commas go in from the right, so the positions still to come do not shift: 1234567 becomes
    // 1234,567 and then 1,234,567. For a negative number the loop stops at 1, or -123456 would
    // become -,123,456.
    for (int at = int(digits.size()) - 3; at > (number < 0 ? 1 : 0); at -= 3)
        digits.insert(std::size_t(at), ",");
    return digits;
}

// Sorts its own copy, because the callers' lists are paired by index and must keep their order. An
// even count takes the mean of the middle two: 1, 2, 3, 4 gives 2.5.
double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

int pairsRequired(int count)
{
    // Adding 4 before the integer division rounds up: 5 pairs need 24 / 5 = 4, 6 need 28 / 5 = 5,
    // and 4 need 20 / 5 = 4, which is all of them.
    return (count * 4 + 4) / 5;
}

std::vector<double> ComparisonResult::ratios() const
{
    std::vector<double> ratios;
    for (std::size_t i = 0; i < ours.size(); ++i) {
        // An absolute goal takes the peer's place as the base, so 150 ns against a goal of 200
        // gives 0.75. A missing or zero base gives 0 instead of a division, and the result keeps
        // one entry per element of `ours`.
        const double base = absolute() ? goal : (i < peer.size() ? peer[i] : 0);
        ratios.push_back(base > 0 ? ours[i] / base : 0);
    }
    return ratios;
}

int ComparisonResult::pairsMet() const
{
    const std::vector<double> all = ratios();
    // Ratios of an absolute goal are already divided by it, so their limit is 1; otherwise the
    // goal is itself the largest ratio allowed.
    return int(std::count_if(all.begin(), all.end(), [this](double r) { return r <= (absolute() ? 1.0 : goal); }));
}

bool ComparisonResult::met() const
{
    // Without measurements pairsRequired returns 0, which zero pairs would satisfy, so the empty
    // case is ruled out first.
    return hasGoal() && !ours.empty() && pairsMet() >= pairsRequired(int(ours.size()));
}

int GrowthResult::pairsMet() const
{
    return int(std::count_if(ratios.begin(), ratios.end(), [this](double r) { return r <= goal; }));
}

bool GrowthResult::met() const
{
    return !ratios.empty() && pairsMet() >= pairsRequired(int(ratios.size()));
}

bool Results::allSame() const
{
    // Growth records carry no `same` flag and take no part. Without any records the answer is
    // true.
    return std::all_of(comparisons.begin(), comparisons.end(), [](const ComparisonResult& c) { return c.same; })
        && std::all_of(scaling.begin(), scaling.end(), [](const ScalingPoint& p) { return p.same; });
}

bool appendResults(const std::string& fileName, const Results& results)
{
    // Append mode keeps the records that earlier programs wrote to the same file.
    std::ofstream file(fileName, std::ios::app);
    file.precision(10);
    for (const ComparisonResult& c : results.comparisons) {
        // `same` goes out as 1 or 0, and readResults compares it with "1".
        file << s_comparisonRecord << '\t' << (c.measure == Measure::Time ? "time" : "memory") << '\t' << field(c.title)
             << '\t' << field(c.peerLabel) << '\t' << joined(c.ours) << '\t' << joined(c.peer) << '\t' << c.goal << '\t'
             << c.same << '\t' << field(c.check) << '\n';
    }
    for (const ScalingPoint& p : results.scaling) {
        file << s_scalingRecord << '\t' << field(p.series) << '\t' << field(p.unit) << '\t' << p.items << '\t'
             << joined(p.ours) << '\t' << field(p.peerLabel) << '\t' << joined(p.peer) << '\t' << p.same << '\t'
             << field(p.check) << '\n';
    }
    for (const GrowthResult& g : results.growth) {
        file << s_growthRecord << '\t' << field(g.series) << '\t' << g.smallest << '\t' << g.largest << '\t'
             << joined(g.ratios) << '\t' << g.goal << '\t' << joined(g.peerRatios) << '\n';
    }
    // Closing flushes what is still buffered, so a late write error shows in fail() as well as a
    // failed opening.
    file.close();
    return !file.fail();
}

Results readResults(const std::string& fileName)
{
    Results results;
    std::ifstream file(fileName);
    std::string line;
    while (std::getline(file, line)) {
        const std::vector<std::string> f = split(line, '\t');
        // The field count is checked before any later field is used. A file that cannot be opened
        // simply gives empty results.
        if (f[0] == s_comparisonRecord && f.size() == 9) {
            // The braces follow the order of the struct's members, where `check` precedes `same`;
            // in the file it is the other way round, hence f[8] before f[7].
            results.comparisons.push_back({f[1] == "memory" ? Measure::Memory : Measure::Time, f[2], f[3],
                numbers(f[4]), numbers(f[5]), number(f[6]), f[8], f[7] == "1"});
        } else if (f[0] == s_scalingRecord && f.size() == 9) {
            results.scaling.push_back(
                {f[1], f[2], (long long)number(f[3]), numbers(f[4]), f[5], numbers(f[6]), f[8], f[7] == "1"});
        } else if (f[0] == s_growthRecord && f.size() == 7) {
            results.growth.push_back(
                {f[1], (long long)number(f[2]), (long long)number(f[3]), numbers(f[4]), number(f[5]), numbers(f[6])});
        }
    }
    return results;
}

std::string readableTime(double ns)
{
    // The limits are exclusive: exactly 1000 ns reads "1.00 us".
    if (ns < 1e3)
        return format("%.1f ns", ns);
    if (ns < 1e6)
        return format("%.2f us", ns / 1e3);
    if (ns < 1e9)
        return format("%.2f ms", ns / 1e6);
    return format("%.2f s", ns / 1e9);
}

std::string readableBytes(double bytes)
{
    // Units step by 1024, so 1536 reads "1.50 KB"; MB is the largest.
    if (bytes < 1024)
        return format("%.0f B", bytes);
    if (bytes < 1024 * 1024)
        return format("%.2f KB", bytes / 1024);
    return format("%.2f MB", bytes / 1024 / 1024);
}

std::string comparisonTable(const std::vector<ComparisonResult>& comparisons, Measure measure, TableStyle style,
    const std::vector<ComparisonResult>& qt6)
{
    const bool markdown = style == TableStyle::Markdown;
    const bool time = measure == Measure::Time;
    const std::string ours = time ? "ZQtUtil" : "ZQtUtil per item";
    const std::string peer = time ? "peer" : "peer per item";
    std::vector<std::string> header{"measurement", "checked", ours, "beside", peer, "ratio", "spread", "goal", "met"};
    std::vector<bool> right{false, false, true, false, true, true, true, true, false};
    if (!qt6.empty()) {
        // Titles and alignments must grow by the same five columns, matching the five cells added
        // to each row below.
        header.insert(header.end(), {"Qt 6: " + ours, "Qt 6: " + peer, "Qt 6: ratio", "Qt 6: spread", "Qt 6: met"});
        right.insert(right.end(), {true, true, true, true, false});
    }
    Table table(header, right);
    for (const ComparisonResult& c : comparisons) {
        if (c.measure != measure)
            continue;
        // The ratio shown is the median of the pairs' ratios, not the ratio of the two medians.
        // Ours 10, 30, 20 beside 20, 30, 80 gives 0.5, 1 and 0.25, so 0.500, where the medians
        // would give 20 / 30.
        const std::vector<double> ratios = c.ratios();
        std::vector<std::string> row{c.title, checkText(c.check, c.same, style), figureText(c.ours, measure),
            c.absolute() ? (markdown ? "*absolute goal*" : "(absolute goal)") : c.peerLabel,
            c.absolute() ? "-" : figureText(c.peer, measure), format("%.3f", median(ratios)), spreadText(ratios),
            goalText(c.goal, style, c.absolute() ? readableTime(c.goal) : format("%.2f", c.goal)),
            verdictText(c.hasGoal(), c.met(), c.pairsMet(), ratios.size(), style)};
        if (!qt6.empty()) {
            // The same measurement by the programs built against Qt 6.
            const auto same = std::find_if(qt6.begin(), qt6.end(), [&c](const ComparisonResult& other) {
                return other.measure == c.measure && other.title == c.title && other.peerLabel == c.peerLabel;
            });
            // A measurement without a Qt 6 counterpart still needs five cells to keep the row as
            // long as the header.
            if (same == qt6.end()) {
                row.insert(row.end(), {"-", "-", "-", "-", "-"});
            } else {
                const std::vector<double> ratios6 = same->ratios();
                // The Qt 6 columns have no "checked" cell of their own, so differing results are
                // reported in place of the verdict.
                const std::string verdict6 = same->same
                    ? verdictText(same->hasGoal(), same->met(), same->pairsMet(), ratios6.size(), style)
                    : checkText(same->check, false, style);
                row.insert(row.end(),
                    {figureText(same->ours, measure), same->absolute() ? "-" : figureText(same->peer, measure),
                        format("%.3f", median(ratios6)), spreadText(ratios6), verdict6});
            }
        }
        table.add(std::move(row));
    }
    return table.draw(style);
}

std::string scalingTable(const std::vector<ScalingPoint>& points, TableStyle style)
{
    // Series in the order they came, each from its smallest size up.
    std::vector<std::string> order;
    // The map sorts by name, so `order` remembers which series came first.
    std::map<std::string, std::vector<ScalingPoint>> series;
    for (const ScalingPoint& p : points) {
        if (!series.count(p.series))
            order.push_back(p.series);
        series[p.series].push_back(p);
    }
    const auto growth = [](const std::vector<double>& values, const std::vector<double>& first) {
        const double base = median(first);
        return base > 0 ? format("%.2f×", median(values) / base) : "-";
    };
    Table table(
        {"series", "size", "checked", "ZQtUtil per item", "× smallest", "beside", "peer per item", "× smallest"},
        {false, true, false, true, true, false, true, true});
    for (const std::string& name : order) {
        std::vector<ScalingPoint>& sizes = series[name];
        // The growth figures below divide by sizes.front(), which therefore has to be the smallest
        // size. With medians of 50 and 75 ns, the rows read 1.00× and 1.50×.
        std::sort(
            sizes.begin(), sizes.end(), [](const ScalingPoint& a, const ScalingPoint& b) { return a.items < b.items; });
        for (const ScalingPoint& p : sizes) {
            const bool peer = !p.peer.empty();
            table.add({p.series, itemsText(p.items, p.unit), checkText(p.check, p.same, style),
                figureText(p.ours, Measure::Time), growth(p.ours, sizes.front().ours), peer ? p.peerLabel : "-",
                peer ? figureText(p.peer, Measure::Time) : "-", peer ? growth(p.peer, sizes.front().peer) : "-"});
        }
    }
    return table.draw(style);
}

std::string growthTable(const std::vector<GrowthResult>& growth, TableStyle style)
{
    Table table({"series", "per item, largest / smallest size", "ZQtUtil", "spread", "goal", "met", "peer"},
        {false, false, true, true, true, false, true});
    for (const GrowthResult& g : growth) {
        // The verdict rests on our own ratios alone; the peer's growth is only shown beside it.
        table.add({g.series, grouped(g.largest) + " / " + grouped(g.smallest), format("%.2f×", median(g.ratios)),
            spreadText(g.ratios), goalText(g.goal, style, format("%.2f×", g.goal)),
            verdictText(true, g.met(), g.pairsMet(), g.ratios.size(), style),
            g.peerRatios.empty() ? "-" : format("%.2f×", median(g.peerRatios))});
    }
    return table.draw(style);
}

} // namespace ZQtUtilBench
