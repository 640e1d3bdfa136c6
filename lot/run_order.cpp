/*
 * Turns the cells of an ordering column into sortable positions and works out the run's figures in
 * that order. RunByColumn::add is called row by row and settles the column's kind on the first
 * cell with text; from then on cells are read by that one kind's parser. figures() sorts the
 * entries that have a position, sets the others aside and hands the tenths and positions to
 * AnalyseRun. The date and time parsers share a cursor, `at`, which Digits and Take move on only
 * when they succeed.
 */
#include "lot/run_order.h"

#include "lot/density_tenths.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace varlo::lot
{

namespace
{

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Exactly `width` digits, or 1 to `width` when `loose`, from `text` at `at`.
std::optional<int> Digits(std::string_view text, std::size_t &at, std::size_t width, bool loose)
{
    std::size_t end = at;
    while (end < text.size() && end - at < width && IsDigit(text[end]))
        ++end;
    // When loose, "9" passes as an hour; a minute needs its two digits, so "10:5" is no time.
    if (end == at || (!loose && end - at != width))
        return std::nullopt;
    int value = 0;
    std::from_chars(text.data() + at, text.data() + end, value);
    at = end;
    return value;
}

bool Take(std::string_view text, std::size_t &at, char c)
{
    if (at < text.size() && text[at] == c) {
        ++at;
        return true;
    }
    return false;
}

// `at` is a copy, so the caller's cursor stays put. "10:05:30" gives 10 + 5/60 + 30/3600, about
// 10.0917 hours.
std::optional<double> TimeAt(std::string_view text, std::size_t at)
{
    const std::optional<int> hour = Digits(text, at, 2, true);
    if (!hour || *hour > 23 || !Take(text, at, ':'))
        return std::nullopt;
    const std::optional<int> minute = Digits(text, at, 2, false);
    if (!minute || *minute > 59)
        return std::nullopt;
    double seconds = 0.0;
    if (Take(text, at, ':')) {
        const std::optional<int> whole = Digits(text, at, 2, false);
        if (!whole || *whole > 59)
            return std::nullopt;
        seconds = *whole;
        if (Take(text, at, '.')) {
            double scale = 0.1;
            const std::size_t from = at;
            for (; at < text.size() && IsDigit(text[at]); ++at, scale /= 10)
                seconds += (text[at] - '0') * scale;
            // A point needs a digit after it: "10:05:30." is refused.
            if (at == from)
                return std::nullopt;
        }
    }
    if (at != text.size())
        return std::nullopt;
    return *hour + *minute / 60.0 + seconds / 3600.0;
}

// Days from 1970-01-01 of a proleptic Gregorian date (Howard Hinnant's
// days_from_civil).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // The year is counted from March, which puts the leap day at its end. 1970-01-01 becomes y =
    // 1969: era 4, yoe 369, doy 306, doe 135080, and 4 * 146097 + 135080 - 719468 = 0.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

} // namespace

std::optional<double> TimeOfDayHours(std::string_view cell)
{
    return TimeAt(cell, 0);
}

std::optional<double> DateTimeHours(std::string_view cell)
{
    std::size_t at = 0;
    const std::optional<int> year = Digits(cell, at, 4, false);
    if (!year || !Take(cell, at, '-'))
        return std::nullopt;
    const std::optional<int> month = Digits(cell, at, 2, false);
    if (!month || *month < 1 || *month > 12 || !Take(cell, at, '-'))
        return std::nullopt;
    const std::optional<int> day = Digits(cell, at, 2, false);
    // The month must be checked before it indexes this table. February has 29 days here, and the
    // leap test below refuses the 29th in other years.
    static constexpr int Days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (*year % 4 == 0 && *year % 100 != 0) || *year % 400 == 0;
    if (!day || *day < 1 || *day > Days[*month - 1] || (*month == 2 && *day == 29 && !leap))
        return std::nullopt;
    if (!Take(cell, at, 'T') && !Take(cell, at, ' '))
        return std::nullopt;
    const std::optional<double> time = TimeAt(cell, at);
    if (!time)
        return std::nullopt;
    // 1970-01-02 06:00 gives 1 * 24 + 6 = 30 hours.
    return double(DaysFromCivil(*year, unsigned(*month), unsigned(*day))) * 24.0 + *time;
}

std::optional<double> OrderNumber(std::string_view cell)
{
    // std::from_chars takes a minus sign but no plus.
    if (!cell.empty() && cell.front() == '+')
        cell.remove_prefix(1);
    double value = 0.0;
    const auto [end, error] =
        std::from_chars(cell.data(), cell.data() + cell.size(), value, std::chars_format::fixed);
    // Parsing stops at the first character that does not fit, so "17a" would pass as 17 without
    // the check of `end`. "inf" and "nan" are read as well, and a NaN position would break the
    // ordering the sort in figures() relies on.
    if (cell.empty() || error != std::errc{} || end != cell.data() + cell.size() ||
        !std::isfinite(value))
        return std::nullopt;
    return value;
}

const char *RunOrderName(RunOrderKind kind)
{
    switch (kind) {
    case RunOrderKind::TimeOfDay:
        return "time of day";
    case RunOrderKind::DateTime:
        return "date and time";
    case RunOrderKind::Number:
        break;
    }
    return "number";
}

void RunByColumn::add(std::uint64_t row, std::string_view cell, double shown)
{
    while (!cell.empty() && (cell.front() == ' ' || cell.front() == '\t'))
        cell.remove_prefix(1);
    while (!cell.empty() && (cell.back() == ' ' || cell.back() == '\t'))
        cell.remove_suffix(1);
    // Number is the fallback: a first cell that is neither a date nor a time makes the column one
    // of numbers, whatever follows.
    if (!m_kind && !cell.empty()) {
        m_kind = DateTimeHours(cell)    ? RunOrderKind::DateTime
                 : TimeOfDayHours(cell) ? RunOrderKind::TimeOfDay
                                        : RunOrderKind::Number;
    }
    std::optional<double> position;
    // Until the kind is settled the cells are empty, and OrderNumber gives those no position, so
    // they end up unplaced.
    switch (m_kind.value_or(RunOrderKind::Number)) {
    case RunOrderKind::DateTime:
        position = DateTimeHours(cell);
        break;
    case RunOrderKind::TimeOfDay:
        position = TimeOfDayHours(cell);
        break;
    case RunOrderKind::Number:
        position = OrderNumber(cell);
        break;
    }
    m_entries.push_back({position, row, DensityTenths(shown)});
}

OrderedRun RunByColumn::figures() const
{
    OrderedRun run;
    run.kind = m_kind.value_or(RunOrderKind::Number);
    std::vector<Entry> placed;
    placed.reserve(m_entries.size());
    for (const Entry &entry : m_entries) {
        if (entry.position)
            placed.push_back(entry);
        else
            run.unplaced.push_back(entry.row);
    }
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Entry &a, const Entry &b) { return *a.position < *b.position; });
    const bool time = run.kind != RunOrderKind::Number;
    for (std::size_t i = 0; i < placed.size(); ++i) {
        run.rows.push_back(placed[i].row);
        run.tenths.push_back(placed[i].tenths);
        // Numbers only set the order: packages 17, 18 and 40 get positions 0, 1 and 2, so a gap in
        // the numbering does not flatten the slope. Hours are kept, because there the distance
        // counts.
        run.positions.push_back(time ? *placed[i].position : double(i));
    }
    run.figures = AnalyseRun(run.tenths, run.positions);
    return run;
}

} // namespace varlo::lot
