#pragma once

#include "lot/run_statistics.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// A lot's run in the order of one of its columns instead of the file's: a
// package number, or the time each package was wound.

namespace varlo::lot
{

// How a column's cells order the run, decided by its first non-empty cell
// among the rows with a density.
enum class RunOrderKind {
    Number,    // a number, such as a package number: "17", "17.5"
    TimeOfDay, // "10:05" or "10:05:30", a time of one day
    DateTime,  // "2026-12-13T10:05", "2026-12-13 10:05:30"
};

// A time of day in hours from midnight; empty unless the cell is HH:MM or
// HH:MM:SS (seconds may have a fraction), hours 0 to 23, one or two digits.
std::optional<double> TimeOfDayHours(std::string_view cell);
// A date and time in hours from 1970-01-01 00:00, zone-free: YYYY-MM-DD, 'T'
// or one space, then a time of day as above; a valid calendar date only.
std::optional<double> DateTimeHours(std::string_view cell);
// A plain number: digits with an optional '.' and fraction, or a sign.
std::optional<double> OrderNumber(std::string_view cell);

// The densities of the run in the column's order (rows of equal or unread
// positions keep the file's order among them) with their figures: slopes
// per 100 packages in a number's order, per hour in a time's.
struct OrderedRun {
    RunOrderKind kind = RunOrderKind::Number;
    RunFigures figures;
    std::vector<std::uint64_t> rows;     // the row of each density, in the run's order
    std::vector<std::int64_t> tenths;    // each density, in the run's order
    std::vector<std::uint64_t> unplaced; // rows with a density whose cell is no such order
    std::vector<double> positions;       // in hours for a time, the index otherwise
};

// Gathers a lot's densities with the cell of the ordering column as its rows
// are read.
class RunByColumn
{
public:
    void add(std::uint64_t row, std::string_view cell, double shown);
    OrderedRun figures() const;

private:
    struct Entry {
        std::optional<double> position;
        std::uint64_t row;
        std::int64_t tenths;
    };
    std::optional<RunOrderKind> m_kind;
    std::vector<Entry> m_entries;
};

// The words for the kind in the summary: "time of day", "date and time",
// "number".
const char *RunOrderName(RunOrderKind kind);

} // namespace varlo::lot
