#pragma once

// What a lot's figures say, in one place for varlo-density's --summary, the lot
// window and its report: how many rows gave what, where the densities lie
// against the band, and the statistics of every package that has a density,
// inside the band or not. A statistic over the packages inside the band alone
// would hide exactly the ones that decide about a lot.

#include "calc/field_values.h"
#include "lot/text_encoding.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace varlo::lot
{

enum class RowStatus { Ok, NoResult, Invalid, Overflow, OutOfRange };

// Where a shown density lies against a band.
enum class BandSide { Below, Inside, Above };

// Densities counted as in range, compared as the result field shows them;
// both bounds belong to the range. An infinite bound leaves that side open.
struct DensityRange {
    double low = -std::numeric_limits<double>::infinity();
    double high = std::numeric_limits<double>::infinity();

    bool holds(double shown) const { return shown >= low && shown <= high; }
    BandSide side(double shown) const
    {
        return shown < low ? BandSide::Below : shown > high ? BandSide::Above : BandSide::Inside;
    }
    bool hasLow() const { return low != -std::numeric_limits<double>::infinity(); }
    bool hasHigh() const { return high != std::numeric_limits<double>::infinity(); }
};

// The counts of a lot, and the statistics of every density in it.
struct LotSummary {
    // The band the rows were checked against; empty without one.
    std::optional<DensityRange> range;

    std::uint64_t rows = 0;
    std::uint64_t ok = 0; // with a band, those inside it
    std::uint64_t noResult = 0;
    std::uint64_t invalid = 0;
    std::uint64_t overflow = 0;
    std::uint64_t outOfRange = 0; // below + above
    std::uint64_t below = 0;
    std::uint64_t above = 0;
    std::uint64_t blankLines = 0; // skipped, not counted in `rows`
    // Rows the user left out of the statistics for a known data error:
    // counted in `rows`, in no other count and no figure.
    std::uint64_t excluded = 0;
    // UTF-16 is read as its UTF-8, which the output is written in.
    TextEncoding encoding = TextEncoding::Utf8;
    // The first row whose status quotes text that is not UTF-8 and shows it
    // read as Windows-1252; 0 when none does. The cells themselves pass
    // through byte for byte.
    std::uint64_t firstWindows1252Row = 0;

    // Every package with a density, in the band or out of it.
    std::uint64_t densities = 0;
    double mean = 0.0;
    double squaredDeviations = 0.0; // Welford's running sum
    double minimum = 0.0;           // as shown
    double maximum = 0.0;
    std::uint64_t minimumRow = 0; // the first row that shows the minimum
    std::uint64_t maximumRow = 0;

    // `density` as calculated goes into the mean and the deviation, `shown` as
    // the result field shows it into the minimum and maximum and decides the
    // side of the band an out-of-range row lies on.
    void add(RowStatus status, double density, double shown, std::uint64_t row);
    // A row left out of the statistics.
    void exclude() { ++rows, ++excluded; }
    // The sample standard deviation (divided by n - 1); 0 below two densities.
    double standardDeviation() const;
    bool allOk() const { return ok == rows; }
};

// Process capability against the band from the lot's overall sample standard
// deviation: Cp and Cpk for a band with both limits, the one-sided index of
// the limit there is (Cpu for an upper, Cpl for a lower limit) otherwise.
// Empty where it cannot be worked out: without a band, below two densities or
// without any spread.
struct Capability {
    std::optional<double> cp;
    std::optional<double> cpk;
    std::optional<double> cpu; // one-sided bands only
    std::optional<double> cpl;
};
Capability CapabilityOf(const LotSummary &summary);

// What a summary says besides the figures of its rows.
struct SummaryNotes {
    std::string bandName; // the name the band is kept under, if any
    // Why the reading stopped before the end of the file; the summary then
    // covers only the rows before that.
    std::string stoppedBy;
};

// A band in words: "360.0 to 372.0 g/dm3", "350.0 g/dm3 or more, no upper
// limit", "up to 400.0 g/dm3, no lower limit".
std::string BandText(const DensityRange &range, const Separators &separators);

// A count with the thousands separator of `separators` between groups of three.
std::string CountText(std::uint64_t count, const Separators &separators);

// The summary as "name: value" lines, numbers in `separators`.
std::string FormatSummary(const LotSummary &summary, const Separators &separators,
                          const SummaryNotes &notes = {});

} // namespace varlo::lot
