#pragma once

// How the histogram of a lot groups densities: pure rules without Qt, so
// they are tested on their own. Densities are shown with one decimal, so bins
// are counted in whole tenths of g/dm3 and no density ever lies on an edge
// that rounding could move.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace varlo::lot
{

// The most bins a histogram draws; wider bins are taken rather than more.
inline constexpr std::size_t MaxBins = 200;

// A shown density in whole tenths.
double Tenths(double shown);

struct Bins {
    double start = 0.0; // the first bin's lower edge, in tenths
    double width = 1.0; // in tenths, a whole number of them
    std::vector<std::uint64_t> counts;

    // Bin i holds the tenths from lowEdge(i) up to, not including, highEdge(i).
    double lowEdge(std::size_t i) const { return start + width * double(i); }
    double highEdge(std::size_t i) const { return lowEdge(i) + width; }
    std::uint64_t total() const;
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

} // namespace varlo::lot
