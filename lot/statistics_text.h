#pragma once

#include "calc/field_values.h"
#include "lot/group_statistics.h"
#include "lot/run_order.h"
#include "lot/run_statistics.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The group and run figures as the command writes them: the groups as CSV in
// the lot's own delimiter and number format, or as a table to read, and the
// run as lines of the summary. Densities with one decimal, as shown.

namespace varlo::lot
{

struct StatisticsFormat {
    Separators separators;
    bool withRange = false; // adds the counts below and above the band
};

// A figure with one decimal, as densities are shown, and a p-value with
// three significant digits (an exponent when it is tiny), both with the
// separators given.
std::string TenthText(double value, const Separators &separators);
std::string PValueText(double p, const Separators &separators);

// The header and one record per group, in the groups' order.
void WriteGroupsCsv(std::string &out, std::span<const GroupFigures> groups,
                    std::span<const std::string> keyNames, char delimiter, bool crlf,
                    const StatisticsFormat &format);

// The groups as an aligned table: those that differ first, lowest p-value
// first, marked "*" and said higher or lower; then the others in their order.
std::string FormatGroupTable(std::span<const GroupFigures> groups,
                             std::span<const std::string> keyNames, const StatisticsFormat &format);

// The run's lines of the summary: the control limits, the points beyond
// them by row, the longest run on one side of the mean and the trend per 100
// rows, in words when it is significant. `rowOf` gives the row of a density
// by its index in the run.
std::string FormatRunSummary(const RunFigures &run,
                             const std::function<std::uint64_t(std::size_t)> &rowOf,
                             const Separators &separators);
// The same for a run in a column's order, after a line that says which order
// and one naming the rows left out of it: the slope per hour in a time's
// order, per 100 packages in a number's.
std::string FormatOrderedRunSummary(const OrderedRun &run, std::string_view column,
                                    const Separators &separators);

} // namespace varlo::lot
