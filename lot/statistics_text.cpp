/*
 * Puts group and run figures into words: CSV records, an aligned text table and the run summary.
 * Cells and Header build the columns for both the CSV and the table, so the two have to add the
 * same columns in the same order. The two run summaries differ in how they name rows and in the
 * slope's unit; each fills a SlopeUnit and leaves the common lines to RunLines. Figures are given
 * the file's decimal separator on the way.
 */
#include "lot/statistics_text.h"

#include "lot/csv_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>

namespace varlo::lot
{

namespace
{

// Rows named one by one in the summary before the rest are only counted.
constexpr std::size_t NamedRows = 20;

std::string Tenth(double value, const Separators &separators)
{
    const FieldText text = WriteNumberValue(value, 1, separators);
    // Shown numbers are digits, separators and a minus sign only.
    return std::string(text.begin(), text.end());
}

// The sign is read off the finished text, so the plus goes before whatever is shown without a
// minus, zero included.
std::string Signed(double value, const Separators &separators)
{
    const std::string text = Tenth(value, separators);
    return text.front() == '-' ? text : "+" + text;
}

// A figure that is not a density: `digits` significant digits, an exponent
// when it is tiny, the file's decimal separator. std::to_chars, because the
// process's C locale is the user's.
std::string Figure(double value, int digits, const Separators &separators)
{
    char buffer[64];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
    // If the number does not fit the buffer, the range is empty and so is the text.
    std::string text(buffer, error == std::errc{} ? end : buffer);
    std::replace(text.begin(), text.end(), '.', static_cast<char>(separators.decimal));
    return text;
}

std::string FixedFigure(double value, int decimals, const Separators &separators)
{
    char buffer[64];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    std::string text(buffer, error == std::errc{} ? end : buffer);
    std::replace(text.begin(), text.end(), '.', static_cast<char>(separators.decimal));
    return text;
}

std::string Count(std::uint64_t value)
{
    return std::to_string(value);
}

// A group's figures as cells, in the order of its header.
std::vector<std::string> Cells(const GroupFigures &group, const StatisticsFormat &format)
{
    const Separators &s = format.separators;
    // The key's parts come first and need to be as many as the header's key names, or the figures
    // shift under the wrong headings.
    std::vector<std::string> cells = group.key;
    cells.push_back(Count(group.rows));
    cells.push_back(Count(group.densities.count()));
    // A figure that cannot be worked out leaves an empty cell rather than none, which keeps later
    // columns in place. A group without densities has no mean, minimum or maximum; one with a
    // single density has no deviation.
    const bool any = group.densities.count() > 0;
    cells.push_back(any ? Tenth(group.densities.mean(), s) : "");
    cells.push_back(group.densities.count() > 1 ? Tenth(group.densities.standardDeviation(), s)
                                                : "");
    const std::optional<double> cv = group.coefficientOfVariation();
    cells.push_back(group.densities.count() > 1 && cv ? Tenth(*cv, s) : "");
    cells.push_back(any ? Tenth(FromTenths(double(group.minimum)), s) : "");
    cells.push_back(any ? Tenth(FromTenths(double(group.maximum)), s) : "");
    // The same condition stands in Header; changing one alone would misalign the last columns.
    if (format.withRange) {
        cells.push_back(Count(group.below));
        cells.push_back(Count(group.above));
    }
    cells.push_back(group.pValue ? PValueText(*group.pValue, s) : "");
    cells.push_back(group.pValue ? (group.differs() ? "yes" : "no") : "");
    return cells;
}

std::vector<std::string> Header(std::span<const std::string> keyNames,
                                const StatisticsFormat &format)
{
    std::vector<std::string> header(keyNames.begin(), keyNames.end());
    for (const char *name :
         {"rows", "packages", "mean", "standard_deviation", "cv", "minimum", "maximum"})
        header.emplace_back(name);
    if (format.withRange) {
        header.emplace_back("below");
        header.emplace_back("above");
    }
    header.emplace_back("p_value");
    header.emplace_back("differs");
    return header;
}

// Width in characters, for the table's alignment: UTF-8 lead bytes only.
std::size_t Width(const std::string &text)
{
    // Continuation bytes have the form 10xxxxxx and are skipped: "ü" is two bytes but counts as
    // one.
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

} // namespace

std::string TenthText(double value, const Separators &separators)
{
    return Tenth(value, separators);
}

// Three significant digits: 0.0123456 becomes 0.0123, and 0.00001234 becomes 1.23e-05.
std::string PValueText(double p, const Separators &separators)
{
    return Figure(p, 3, separators);
}

void WriteGroupsCsv(std::string &out, std::span<const GroupFigures> groups,
                    std::span<const std::string> keyNames, char delimiter, bool crlf,
                    const StatisticsFormat &format)
{
    CsvWriter writer(delimiter, crlf);
    // The header is written even when there are no groups, and the groups keep the order given,
    // unlike in FormatGroupTable.
    for (const std::string &cell : Header(keyNames, format))
        writer.cell(out, cell);
    writer.endRecord(out);
    for (const GroupFigures &group : groups) {
        for (const std::string &cell : Cells(group, format))
            writer.cell(out, cell);
        writer.endRecord(out);
    }
}

std::string FormatGroupTable(std::span<const GroupFigures> groups,
                             std::span<const std::string> keyNames, const StatisticsFormat &format)
{
    // Indices are sorted instead of the groups, which belong to the caller.
    std::vector<std::size_t> order(groups.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&groups](std::size_t a, std::size_t b) {
        const GroupFigures &x = groups[a];
        const GroupFigures &y = groups[b];
        // Groups that differ come first, smallest p-value on top; the others compare as equal and
        // keep their order. With groups 1 (p 0.004) and 3 (p 0.001) of four differing, the order
        // is 3, 1, 0, 2. The p-values are read only once both groups are known to differ.
        if (x.differs() != y.differs())
            return x.differs();
        return x.differs() && *x.pValue < *y.pValue;
    });
    std::vector<std::vector<std::string>> table;
    std::vector<std::string> header = Header(keyNames, format);
    header.back() = "differs";
    table.push_back(header);
    for (const std::size_t g : order) {
        std::vector<std::string> cells = Cells(groups[g], format);
        // The table replaces the CSV's yes or no with the direction, taken from the sign of z:
        // positive when the group ranks high. An untested group, whose cell is empty in the CSV,
        // is named as such.
        if (groups[g].differs())
            cells.back() = groups[g].test->z > 0 ? "* higher" : "* lower";
        else if (groups[g].pValue)
            cells.back() = "no";
        else
            cells.back() = "not tested";
        table.push_back(std::move(cells));
    }
    // One width for each header cell, so no row may have more cells than the header.
    std::vector<std::size_t> widths(header.size(), 0);
    for (const std::vector<std::string> &row : table) {
        for (std::size_t c = 0; c < row.size(); ++c)
            widths[c] = std::max(widths[c], Width(row[c]));
    }
    // Key cells read from the left, figures from the right.
    const std::size_t keys = keyNames.size();
    std::string text;
    for (const std::vector<std::string> &row : table) {
        std::string line;
        for (std::size_t c = 0; c < row.size(); ++c) {
            // `widths` holds the column's maximum, so the difference cannot drop below zero.
            const std::string pad(widths[c] - Width(row[c]), ' ');
            if (c > 0)
                line += "  ";
            // The last column holds words and is set from the left like the keys.
            line += c < keys || c + 1 == row.size() ? row[c] + pad : pad + row[c];
        }
        // Padding of the last column would otherwise leave blanks at the line's end.
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        text += line + "\n";
    }
    return text;
}

namespace
{

// How the summary says the trend's slope: per `per` units of the positions,
// named `unit`, and the span of the positions from the first to the last.
struct SlopeUnit {
    double per = 100.0;
    const char *unit = "100 rows";
    double span = 0.0;
};

// The figures know points by their index in the run; `rowOf` turns an index into the row a reader
// can look up.
std::string RunLines(const RunFigures &run, const std::function<std::uint64_t(std::size_t)> &rowOf,
                     const Separators &separators, const SlopeUnit &unit)
{
    // AnalyseRun sets the average moving range only from two densities on. Below that the limits
    // are still 0 and must not be shown.
    if (!run.averageMovingRange)
        return "run: fewer than two densities, no control limits\n";
    const auto density = [&](double value) { return Tenth(value, separators) + " g/dm3"; };
    std::string text = "control limits: " + density(run.lowerLimit) + " to " +
                       density(run.upperLimit) + " (mean +- " +
                       FixedFigure(MovingRangeFactor, 2, separators) + " x average moving range " +
                       Tenth(*run.averageMovingRange, separators) + ")\n";
    text += "beyond the limits: " + Count(run.beyondLimits.size());
    // The first row opens the bracket, so it is closed below only if there was one. With 23
    // points, 20 are named and "and 3 more" follows.
    for (std::size_t i = 0; i < run.beyondLimits.size() && i < NamedRows; ++i)
        text += std::string(i == 0 ? " (row " : ", row ") + Count(rowOf(run.beyondLimits[i]));
    if (run.beyondLimits.size() > NamedRows)
        text += " and " + Count(run.beyondLimits.size() - NamedRows) + " more";
    text += run.beyondLimits.empty() ? "\n" : ")\n";
    if (run.longestRun) {
        const PointRun &longest = *run.longestRun;
        text += "longest run on one side of the mean: " + Count(longest.length) + " (rows " +
                Count(rowOf(longest.first)) + " to " + Count(rowOf(longest.last())) +
                (longest.side > 0 ? ", above" : ", below") + ")\n";
    } else {
        // No run exists when all densities equal the mean.
        text += "longest run on one side of the mean: 0\n";
    }
    text += "runs of " + Count(LongRun) + " or more: " + Count(run.longRuns.size()) + "\n";
    // Two densities are enough for limits but not for Kendall's test, which needs three pairs.
    if (!run.slope || !run.trendTest)
        return text + "trend: none to test\n";
    // A slope of 0.002 per row is told as 0.2 g/dm3 per 100 rows.
    const double perUnit = unit.per * *run.slope;
    const std::string test = "Kendall's tau " + FixedFigure(run.trendTest->tau, 2, separators) +
                             ", p " + Figure(run.trendTest->p, 2, separators);
    if (run.trendSignificant()) {
        // The verb carries the direction, taken from tau, so the amounts are given without a sign.
        // The branch below has no such verb and shows the sign.
        const bool rises = run.trendTest->tau > 0;
        const double span = *run.slope * unit.span;
        text += std::string("trend: the density ") + (rises ? "rises" : "falls") + " by " +
                Tenth(std::abs(perUnit), separators) + " g/dm3 per " + unit.unit +
                " (Theil-Sen), " + Tenth(std::abs(span), separators) + " g/dm3 over the run; " +
                test + "\n";
    } else {
        text += "trend: none beyond chance (" + Signed(perUnit, separators) + " g/dm3 per " +
                unit.unit + ", Theil-Sen; " + test + ")\n";
    }
    return text;
}

} // namespace

std::string FormatRunSummary(const RunFigures &run,
                             const std::function<std::uint64_t(std::size_t)> &rowOf,
                             const Separators &separators)
{
    SlopeUnit unit;
    // With fewer densities there may be no row to ask for, and the span stays 0. The subtraction
    // is unsigned, so rows must not decrease: rows 2 to 1501 span 1499.
    if (run.densities.count() > 1)
        unit.span = static_cast<double>(rowOf(run.densities.count() - 1) - rowOf(0));
    return RunLines(run, rowOf, separators, unit);
}

std::string FormatOrderedRunSummary(const OrderedRun &run, std::string_view column,
                                    const Separators &separators)
{
    const bool time = run.kind != RunOrderKind::Number;
    std::string text =
        "run order: by " + std::string(column) + " (" + RunOrderName(run.kind) + ")\n";
    if (!run.unplaced.empty()) {
        text += "not in the run: " + Count(run.unplaced.size()) + " with a density whose " +
                std::string(column) + " is no " + RunOrderName(run.kind);
        for (std::size_t i = 0; i < run.unplaced.size() && i < NamedRows; ++i)
            text += std::string(i == 0 ? " (row " : ", row ") + Count(run.unplaced[i]);
        if (run.unplaced.size() > NamedRows)
            text += " and " + Count(run.unplaced.size() - NamedRows) + " more";
        text += ")\n";
    }
    SlopeUnit unit;
    // Positions are hours for a time and plain indices for a number, so the factor and the unit's
    // name have to change together.
    unit.per = time ? 1.0 : 100.0;
    unit.unit = time ? "hour" : "100 packages";
    // Positions are sorted, so last minus first is the whole span; an empty run has neither.
    if (!run.positions.empty())
        unit.span = run.positions.back() - run.positions.front();
    // An index here counts in the column's order, so the row has to come from `rows`.
    return text + RunLines(
                      run.figures, [&run](std::size_t index) { return run.rows[index]; },
                      separators, unit);
}

} // namespace varlo::lot
