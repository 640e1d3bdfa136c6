#pragma once

// How the histogram of a lot groups densities: pure rules without Qt, so
// they are tested on their own. Densities are shown with one decimal, so bins
// are counted in whole tenths of g/dm3 and no density ever lies on an edge
// that rounding could move.

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace varlo::lot
{

struct DensityRange;

// The most bins a histogram draws; wider bins are taken rather than more.
inline constexpr std::size_t MaxBins = 200;

// A shown density in whole tenths, as the lot's statistics count it
// (DensityTenths()).
double Tenths(double shown);

struct Bins {
    double start = 0.0; // the first bin's lower edge, in tenths
    double width = 1.0; // in tenths, a whole number of them
    std::vector<std::uint64_t> counts;
    // Densities far from the rest (MakeLotBins), gathered beyond the bins
    // rather than stretching them: how many, and the farthest of them.
    std::uint64_t below = 0;
    std::uint64_t above = 0;
    double lowest = 0.0; // in tenths
    double highest = 0.0;
    // The edge the band's upper limit lies on, in tenths: the band holds the
    // limit's own density, so the bin ending on it holds its upper edge too,
    // and each bin above holds its upper edge's density rather than its lower
    // one. No bin then holds densities from both sides of the limit. Empty
    // without an upper limit on an edge.
    std::optional<double> closedAt;

    // The places of the far densities gathered below and above the bins,
    // named where a bin's index goes (slotOf(), held()).
    static constexpr std::size_t FarBelow = std::size_t(-2);
    static constexpr std::size_t FarAbove = std::size_t(-1);

    // Where bin i is drawn, in tenths.
    double lowEdge(std::size_t i) const { return start + width * double(i); }
    double highEdge(std::size_t i) const { return lowEdge(i) + width; }
    std::uint64_t total() const;
    // The bin, FarBelow or FarAbove that holds `tenths` (whole tenths).
    std::size_t slotOf(double tenths) const;
    // The tenths `slot` holds: from `first` up to, not including, `second`
    // (infinite for the far slots). Bins only.
    std::pair<double, double> held(std::size_t slot) const;
};

// The Freedman-Diaconis width, 2 IQR / cube root of n, rounded up to whole
// tenths; with no spread between the quartiles, the range split as Sturges
// does, and one tenth when all values are equal. Empty input gives one tenth.
double FreedmanDiaconisWidth(std::span<const double> tenths);

// Counts shown densities, in tenths as Tenths() gives them, in bins of
// `fixedWidth` tenths, or of the Freedman-Diaconis width without one; the
// width grows where it would take more than MaxBins bins. No values give no
// bins.
Bins MakeBinsOfTenths(std::span<const double> tenths,
                      std::optional<double> fixedWidth = std::nullopt);

// The round width at or above `tenths`: 1, 2 or 5 tenths, then 1, 2, 2.5 or
// 5 times a power of ten g/dm3, in tenths.
double RoundBinWidth(double tenths);

// Of the round widths that divide `span` tenths (a band's, limit to limit),
// the narrowest at or above `tenths`, or the widest below it when none is;
// RoundBinWidth() without a span.
double AlignedBinWidth(double tenths, double span);

// The histogram of the lot window and its report: bins of a round width (the
// Freedman-Diaconis width rounded up, or `fixedWidth` as given) with edges on
// both of the band's limits (closedAt), covering them: the width is the round
// one that divides the band (AlignedBinWidth), unless that would take more
// than MaxBins bins or `fixedWidth` is given, when only the lower limit (the
// upper one without a lower) is sure to be an edge; and with densities below half or above one and
// a half times the lot's median gathered into `below` and `above`: no winding gives those, a typing
// error does (1805 mm for 180.5), and one such must not squeeze the lot into a corner of the axis.
// `band` may be null.
Bins MakeLotBins(std::span<const double> tenths, std::optional<double> fixedWidth,
                 const DensityRange *band);

} // namespace varlo::lot
