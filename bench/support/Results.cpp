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

std::vector<std::string> splitFields(const std::string& line)
{
    std::vector<std::string> fields;
    std::string::size_type start = 0;
    for (;;) {
        const std::string::size_type tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab - start));
        if (tab == std::string::npos)
            return fields;
        start = tab + 1;
    }
}

double number(const std::string& field)
{
    try {
        return std::stod(field);
    } catch (...) {
        return 0;
    }
}

std::string format(const char* pattern, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// "10,000 entries": a count of items in the unit's plural.
std::string itemsText(long long items, const std::string& unit)
{
    std::string digits = std::to_string(items);
    for (int at = int(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(std::size_t(at), ",");
    if (items == 1)
        return digits + ' ' + unit;
    if (!unit.empty() && unit.back() == 'y')
        return digits + ' ' + unit.substr(0, unit.size() - 1) + "ies";
    return digits + ' ' + unit + 's';
}

// "38.52 ms ±2%": the figure with its spread over the repetitions, when there were some.
std::string figureText(const Figure& figure)
{
    std::string text = readableTime(figure.ns);
    if (figure.cv >= 0)
        text += format(" ±%.0f%%", figure.cv * 100);
    return text;
}

// Rows of cells, drawn as fixed-width console columns or as a Markdown table. `right`
// says which columns hold figures (right-aligned).
class Table
{
public:
    Table(std::vector<std::string> header, std::vector<bool> right)
        : m_header(std::move(header)), m_right(std::move(right))
    {}

    void add(std::vector<std::string> row) { m_rows.push_back(std::move(row)); }

    std::string draw(TableStyle style) const
    {
        std::ostringstream out;
        if (style == TableStyle::Markdown) {
            line(out, m_header, "| ", " | ", " |", {});
            out << '|';
            for (const bool right : m_right)
                out << (right ? "---:|" : "---|");
            out << '\n';
            for (const std::vector<std::string>& row : m_rows)
                line(out, row, "| ", " | ", " |", {});
        } else {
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
    // Characters, not bytes: figures carry "±" and "×".
    static std::size_t displayWidth(const std::string& text)
    {
        return std::size_t(std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xc0) != 0x80; }));
    }

    void line(std::ostringstream& out, const std::vector<std::string>& cells, const char* start, const char* between,
        const char* end, const std::vector<std::size_t>& widths) const
    {
        out << start;
        for (std::size_t column = 0; column < cells.size(); ++column) {
            if (column > 0)
                out << between;
            const std::string padding =
                widths.empty() ? std::string() : std::string(widths[column] - displayWidth(cells[column]), ' ');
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

double ComparisonResult::ratio() const
{
    const double base = absolute() ? goal : peer.ns;
    return base > 0 ? ours.ns / base : 0;
}

bool ComparisonResult::met() const
{
    return absolute() ? ours.ns <= goal : ratio() <= goal;
}

bool appendResults(const std::string& fileName, const Results& results)
{
    std::ofstream file(fileName, std::ios::app);
    file.precision(10);
    for (const ComparisonResult& c : results.comparisons) {
        file << s_comparisonRecord << '\t' << c.title << '\t' << c.peerLabel << '\t' << c.ours.ns << '\t' << c.ours.cv
             << '\t' << c.peer.ns << '\t' << c.peer.cv << '\t' << c.goal << '\n';
    }
    for (const ScalingPoint& p : results.scaling) {
        file << s_scalingRecord << '\t' << p.series << '\t' << p.unit << '\t' << p.items << '\t' << p.ours.ns << '\t'
             << p.ours.cv << '\t' << p.peerLabel << '\t' << p.peer.ns << '\t' << p.peer.cv << '\n';
    }
    file.close();
    return !file.fail();
}

Results readResults(const std::string& fileName)
{
    Results results;
    std::ifstream file(fileName);
    std::string line;
    while (std::getline(file, line)) {
        const std::vector<std::string> f = splitFields(line);
        if (f[0] == s_comparisonRecord && f.size() == 8) {
            results.comparisons.push_back(
                {f[1], f[2], {number(f[3]), number(f[4])}, {number(f[5]), number(f[6])}, number(f[7])});
        } else if (f[0] == s_scalingRecord && f.size() == 9) {
            results.scaling.push_back({f[1], f[2], (long long)number(f[3]), {number(f[4]), number(f[5])}, f[6],
                {number(f[7]), number(f[8])}});
        }
    }
    return results;
}

std::string readableTime(double ns)
{
    if (ns < 1e3)
        return format("%.1f ns", ns);
    if (ns < 1e6)
        return format("%.2f us", ns / 1e3);
    if (ns < 1e9)
        return format("%.2f ms", ns / 1e6);
    return format("%.2f s", ns / 1e9);
}

std::string comparisonTable(
    const std::vector<ComparisonResult>& comparisons, TableStyle style, const std::vector<ComparisonResult>& qt6)
{
    const bool markdown = style == TableStyle::Markdown;
    const std::string no = markdown ? "**no**" : "NO";
    std::vector<std::string> header{"measurement", "ZQtUtil", "beside", "peer", "ratio"};
    std::vector<bool> right{false, true, false, true, true};
    if (!qt6.empty()) {
        header.insert(header.end(), {"Qt 6: ZQtUtil", "Qt 6: peer", "Qt 6: ratio"});
        right.insert(right.end(), {true, true, true});
    }
    header.insert(header.end(), {"goal", "met"});
    right.insert(right.end(), {true, false});
    Table table(header, right);
    for (const ComparisonResult& c : comparisons) {
        std::vector<std::string> row{c.title, figureText(c.ours)};
        if (c.absolute())
            row.insert(row.end(), {markdown ? "*absolute goal*" : "(absolute goal)", "-", "-"});
        else
            row.insert(row.end(), {c.peerLabel, figureText(c.peer), format("%.3f", c.ratio())});
        std::string met = c.met() ? "yes" : no;
        if (!qt6.empty()) {
            const auto same = std::find_if(
                qt6.begin(), qt6.end(), [&c](const ComparisonResult& other) { return other.title == c.title; });
            if (same == qt6.end()) {
                row.insert(row.end(), {"-", "-", "-"});
            } else {
                row.insert(row.end(),
                    {figureText(same->ours), same->absolute() ? "-" : figureText(same->peer),
                        same->absolute() ? "-" : format("%.3f", same->ratio())});
                if (!same->met())
                    met += ", Qt 6: " + no;
            }
        }
        row.push_back((markdown ? "≤ " : "<= ") + (c.absolute() ? readableTime(c.goal) : format("%.2f", c.goal)));
        row.push_back(met);
        table.add(std::move(row));
    }
    return table.draw(style);
}

std::string scalingTable(const std::vector<ScalingPoint>& points, TableStyle style)
{
    // Series in the order they came, each from its smallest size up.
    std::vector<std::string> order;
    std::map<std::string, std::vector<ScalingPoint>> series;
    for (const ScalingPoint& p : points) {
        if (!series.count(p.series))
            order.push_back(p.series);
        series[p.series].push_back(p);
    }
    const auto growth = [](double ns, double first) { return first > 0 ? format("%.2f×", ns / first) : "-"; };
    Table table({"series", "size", "ZQtUtil per item", "× smallest", "beside", "peer per item", "× smallest"},
        {false, true, true, true, false, true, true});
    for (const std::string& name : order) {
        std::vector<ScalingPoint>& sizes = series[name];
        std::sort(
            sizes.begin(), sizes.end(), [](const ScalingPoint& a, const ScalingPoint& b) { return a.items < b.items; });
        for (const ScalingPoint& p : sizes) {
            const bool peer = p.peer.ns > 0;
            table.add({p.series, itemsText(p.items, p.unit), figureText(p.ours),
                growth(p.ours.ns, sizes.front().ours.ns), peer ? p.peerLabel : "-", peer ? figureText(p.peer) : "-",
                peer ? growth(p.peer.ns, sizes.front().peer.ns) : "-"});
        }
    }
    return table.draw(style);
}

} // namespace ZQtUtilBench
