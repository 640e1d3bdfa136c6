/*
 * Gathers a lot's counts and statistics one row at a time and turns them into lines of text. The
 * band must be in the summary before the first row goes to `add`, since out-of-range rows are
 * sorted against it as they arrive. `add` keeps a running mean and sum of squares, so no densities
 * are stored and the deviation can be asked for after any row. `CapabilityOf` works from those
 * figures and the band alone, and `FormatSummary` draws on all of it, leaving out lines that have
 * nothing to say.
 */
#include "lot/summary.h"

#include <algorithm>
#include <cmath>

namespace varlo::lot
{

namespace
{

std::string Narrow(FieldTextView text)
{
    // Shown numbers are digits, separators and a minus sign only.
    return std::string(text.begin(), text.end());
}

std::string Decimal(double value, int decimals, const Separators &separators)
{
    return Narrow(WriteNumberValue(value, decimals, separators));
}

std::string Density(double value, const Separators &separators)
{
    return Decimal(value, 1, separators) + " g/dm3";
}

// "69.2 %": a part of `whole`, which is not 0.
std::string Share(std::uint64_t part, std::uint64_t whole, const Separators &separators)
{
    // Both counts become doubles before the division, as whole numbers would give 0 for a part
    // smaller than `whole`. 9 of 13 is 69.23, shown with one decimal.
    return Decimal(100.0 * double(part) / double(whole), 1, separators) + " %";
}

// "9 (69.2 %)".
std::string CountWithShare(std::uint64_t part, std::uint64_t whole, const Separators &separators)
{
    return CountText(part, separators) + " (" + Share(part, whole, separators) + ")";
}

} // namespace

void LotSummary::add(RowStatus status, double density, double shown, std::uint64_t row)
{
    ++rows;
    // Rows with no density return from inside the switch, so they raise `rows` and their own count
    // but leave the mean, the deviation and the extremes alone. Ok and OutOfRange break out and go
    // on to the statistics.
    switch (status) {
    case RowStatus::Ok:
        ++ok;
        break;
    case RowStatus::NoResult:
        ++noResult;
        return;
    case RowStatus::Invalid:
        ++invalid;
        return;
    case RowStatus::Overflow:
        ++overflow;
        return;
    case RowStatus::OutOfRange:
        // Each out-of-range row goes to exactly one side, so `below` and `above` add up to
        // `outOfRange`.
        ++outOfRange;
        if (range && range->side(shown) == BandSide::Above)
            ++above;
        else
            ++below;
        break;
    }
    // The count goes up first because the new mean is divided by it. For the first density `delta`
    // is the density itself, which makes it the mean.
    ++densities;
    const double delta = density - mean;
    mean += delta / static_cast<double>(densities);
    // One factor is the distance from the old mean, the other from the new one, so the order of
    // these lines matters. After 360 and 372, `delta` is 12, the mean 366 and the sum 12 * 6 = 72,
    // the same as 36 + 36.
    squaredDeviations += delta * (density - mean);
    // Compared as shown, so the row named is the first that shows the value.
    if (densities == 1 || shown < minimum) {
        // The first density is taken whatever its value, as a positive one would never fall below
        // the initial 0.
        minimum = shown;
        minimumRow = row;
    }
    if (densities == 1 || shown > maximum) {
        maximum = shown;
        maximumRow = row;
    }
}

double LotSummary::standardDeviation() const
{
    // One density would divide by 0, and with none the unsigned `densities - 1` would wrap around
    // to a huge number.
    if (densities < 2)
        return 0.0;
    return std::sqrt(squaredDeviations / static_cast<double>(densities - 1));
}

Capability CapabilityOf(const LotSummary &summary)
{
    Capability capability;
    const double deviation = summary.standardDeviation();
    // Written as "not greater than 0" so that a deviation that is not a number also ends here,
    // before it becomes a divisor.
    if (!summary.range || summary.densities < 2 || !(deviation > 0.0))
        return capability;
    const DensityRange &range = *summary.range;
    // An open side makes its distance infinite, so each of these is used only after the matching
    // limit is known to exist.
    const double upper = (range.high - summary.mean) / (3.0 * deviation);
    const double lower = (summary.mean - range.low) / (3.0 * deviation);
    if (range.hasLow() && range.hasHigh()) {
        // For a band of 360 to 372, a mean of 368 and a deviation of 2, Cp is 12 / 12 = 1.00. The
        // upper side gives 4 / 6 = 0.67 and the lower 8 / 6 = 1.33, so Cpk is 0.67, the side with
        // less room.
        capability.cp = (range.high - range.low) / (6.0 * deviation);
        capability.cpk = std::min(upper, lower);
    } else if (range.hasHigh()) {
        capability.cpu = upper;
    } else if (range.hasLow()) {
        capability.cpl = lower;
    }
    return capability;
}

std::string BandText(const DensityRange &range, const Separators &separators)
{
    if (range.hasLow() && range.hasHigh())
        return Decimal(range.low, 1, separators) + " to " + Density(range.high, separators);
    if (range.hasLow())
        return Density(range.low, separators) + " or more, no upper limit";
    if (range.hasHigh())
        return "up to " + Density(range.high, separators) + ", no lower limit";
    return "no limits";
}

std::string CountText(std::uint64_t count, const Separators &separators)
{
    const std::string digits = std::to_string(count);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A separator goes before a digit when the digits from it to the end make whole groups of
        // three. In 1234567 that is so before the 2 (six left) and the 5 (three left); `i > 0`
        // keeps one from leading 123456.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += char(separators.thousands);
        text += digits[i];
    }
    return text;
}

std::string FormatSummary(const LotSummary &summary, const Separators &separators,
                          const SummaryNotes &notes)
{
    const auto count = [&separators](std::uint64_t value) { return CountText(value, separators); };
    const auto density = [&separators](double value) { return Density(value, separators); };
    std::string text;
    const auto line = [&text](std::string_view name, const std::string &value) {
        text.append(name).append(": ").append(value).append("\n");
    };
    line("rows read", count(summary.rows));
    if (!notes.stoppedBy.empty())
        line("reading stopped",
             notes.stoppedBy + "; the rest of the file was not read and is not counted");
    if (summary.excluded != 0)
        line("excluded from the statistics",
             count(summary.excluded) + " (known data errors; not counted below)");
    line("ok", count(summary.ok));
    line("no result", count(summary.noResult));
    line("invalid", count(summary.invalid));
    line("overflow", count(summary.overflow));
    if (summary.range)
        line("out of range", count(summary.outOfRange));
    if (summary.blankLines != 0)
        line("blank lines skipped", count(summary.blankLines));
    if (summary.encoding != TextEncoding::Utf8)
        line("encoding", std::string(EncodingName(summary.encoding)) + ", written as UTF-8");
    if (summary.firstWindows1252Row != 0) {
        line("encoding", "not UTF-8 from row " + std::to_string(summary.firstWindows1252Row) +
                             "; cells passed through byte for byte, quoted in statuses as "
                             "Windows-1252");
    }
    if (summary.range) {
        const std::string band = BandText(*summary.range, separators);
        line("band", notes.bandName.empty() ? band : notes.bandName + ", " + band);
    }
    // Stops here because the shares below divide by the number of densities, and the mean and
    // extremes still hold their initial zeros.
    if (summary.densities == 0)
        return text + "no densities\n";
    // `rows` includes the excluded rows, so leaving rows out lowers this share: 18 densities in 20
    // rows, 2 of them excluded, read as 90 %.
    line("densities", summary.rows == summary.densities
                          ? count(summary.densities) + " (every row)"
                          : count(summary.densities) + " of " + count(summary.rows) + " rows (" +
                                Share(summary.densities, summary.rows, separators) + ")");
    if (summary.range) {
        // These shares are of the densities, not of the rows. `add` counts a density just for Ok
        // and OutOfRange, so the three counts make up the whole.
        line("inside the band", CountWithShare(summary.ok, summary.densities, separators));
        line("below the band", CountWithShare(summary.below, summary.densities, separators));
        line("above the band", CountWithShare(summary.above, summary.densities, separators));
    }
    const double deviation = summary.standardDeviation();
    line("mean", density(summary.mean));
    line("standard deviation", density(deviation));
    // The mean is the divisor, so a mean of 0 gets no line.
    if (summary.mean != 0.0)
        line("coefficient of variation",
             Decimal(100.0 * deviation / summary.mean, 1, separators) + " %");
    line("minimum", density(summary.minimum) + " (row " + count(summary.minimumRow) + ")");
    line("maximum", density(summary.maximum) + " (row " + count(summary.maximumRow) + ")");
    if (!summary.range)
        return text;
    const Capability capability = CapabilityOf(summary);
    const auto index = [&](std::string_view name, const std::optional<double> &value) {
        if (value)
            line(std::string(name) + " (overall SD of the lot)", Decimal(*value, 2, separators));
    };
    index("Cp", capability.cp);
    index("Cpk", capability.cpk);
    index("Cpu", capability.cpu);
    index("Cpl", capability.cpl);
    // Cpk needs no test of its own, as it is set together with Cp.
    if (!capability.cp && !capability.cpu && !capability.cpl)
        line("capability", summary.densities < 2 ? "not worked out: fewer than two densities"
                                                 : "not worked out: the densities do not vary");
    return text;
}

} // namespace varlo::lot
