#include "lot/histogram_bins.h"

#include "lot/density_tenths.h"
#include "lot/summary.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace varlo::lot
{

namespace
{

// The quantile q of sorted-in-place `values` by linear interpolation between
// order statistics (the usual "type 7").
double Quantile(std::vector<double> &values, double q)
{
    const double position = q * double(values.size() - 1);
    const auto below = std::size_t(std::floor(position));
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(below), values.end());
    const double low = values[below];
    if (below + 1 >= values.size())
        return low;
    const double high = *std::min_element(values.begin() + std::ptrdiff_t(below) + 1, values.end());
    return low + (high - low) * (position - double(below));
}

// The widest range of whole values counted rather than sorted.
constexpr std::size_t CountedRange = 1 << 20;

// The value of rank `rank` (from 0) among `size` values counted in `counts`
// from `minimum` up.
double Ranked(const std::vector<std::uint64_t> &counts, double minimum, std::size_t rank)
{
    std::size_t seen = 0;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        seen += counts[i];
        if (seen > rank)
            return minimum + double(i);
    }
    return minimum + double(counts.size() - 1);
}

// Quantile() for whole values counted in `counts`, the same order statistics
// found by their ranks.
double CountedQuantile(const std::vector<std::uint64_t> &counts, double minimum, std::size_t size,
                       double q)
{
    const double position = q * double(size - 1);
    const auto below = std::size_t(std::floor(position));
    const double low = Ranked(counts, minimum, below);
    if (below + 1 >= size)
        return low;
    const double high = Ranked(counts, minimum, below + 1);
    return low + (high - low) * (position - double(below));
}

// Where the densities a bin edge bounds begin: one past the edge from the
// closing one on, where bins hold their upper edge's density.
double HeldEdge(const Bins &bins, double edge)
{
    return bins.closedAt && edge >= *bins.closedAt ? edge + 1.0 : edge;
}

} // namespace

double Tenths(double shown)
{
    return static_cast<double>(DensityTenths(shown));
}

std::uint64_t Bins::total() const
{
    return std::accumulate(counts.begin(), counts.end(), below + above);
}

std::size_t Bins::slotOf(double tenths) const
{
    if (counts.empty() || tenths < HeldEdge(*this, start))
        return FarBelow;
    if (tenths >= HeldEdge(*this, highEdge(counts.size() - 1)))
        return FarAbove;
    // From the closing edge on, each bin holds the density one above its
    // lower edge: a tenth back is where it is drawn.
    const double drawn = closedAt && tenths >= *closedAt ? tenths - 1.0 : tenths;
    const double slot = std::floor((drawn - start) / width);
    return std::size_t(std::clamp(slot, 0.0, double(counts.size() - 1)));
}

std::pair<double, double> Bins::held(std::size_t slot) const
{
    constexpr double Infinite = std::numeric_limits<double>::infinity();
    if (slot == FarBelow)
        return {-Infinite, HeldEdge(*this, start)};
    if (slot == FarAbove)
        return {counts.empty() ? -Infinite : HeldEdge(*this, highEdge(counts.size() - 1)),
                Infinite};
    return {HeldEdge(*this, lowEdge(slot)), HeldEdge(*this, highEdge(slot))};
}

double FreedmanDiaconisWidth(std::span<const double> tenths)
{
    if (tenths.size() < 2)
        return 1.0;
    const double n = double(tenths.size());
    const auto [minimum, maximum] = std::ranges::minmax(tenths);
    const double range = maximum - minimum;
    double spread = 0.0;
    if (range >= 0.0 && range < double(CountedRange)) {
        // Whole tenths over a narrow range, as a lot's densities are: the
        // quartiles from a count of each value, without sorting a million.
        std::vector<std::uint64_t> counts(std::size_t(range) + 1, 0);
        bool whole = true;
        for (const double value : tenths) {
            const double offset = value - minimum;
            whole = whole && offset == std::floor(offset);
            ++counts[std::size_t(offset)];
        }
        if (whole) {
            spread = CountedQuantile(counts, minimum, tenths.size(), 0.75) -
                     CountedQuantile(counts, minimum, tenths.size(), 0.25);
        } else {
            std::vector<double> values(tenths.begin(), tenths.end());
            spread = Quantile(values, 0.75) - Quantile(values, 0.25);
        }
    } else {
        std::vector<double> values(tenths.begin(), tenths.end());
        spread = Quantile(values, 0.75) - Quantile(values, 0.25);
    }
    if (spread > 0.0)
        return std::max(1.0, std::ceil(2.0 * spread / std::cbrt(n)));
    if (range <= 0.0)
        return 1.0;
    return std::max(1.0, std::ceil(range / (std::ceil(std::log2(n)) + 1.0)));
}

Bins MakeBinsOfTenths(std::span<const double> tenths, std::optional<double> fixedWidth)
{
    Bins bins;
    if (tenths.empty())
        return bins;
    double width = fixedWidth ? std::max(1.0, std::round(*fixedWidth)) : 0.0;
    if (!fixedWidth)
        width = FreedmanDiaconisWidth(tenths);
    // Plain variables: Clang 14 cannot capture structured bindings.
    const auto range = std::ranges::minmax(tenths);
    const double minimum = range.min;
    const double maximum = range.max;
    // Edges at multiples of the width, so the axis reads in round numbers.
    const auto startFor = [minimum](double w) { return std::floor(minimum / w) * w; };
    const auto binsFor = [&](double w) { return std::floor((maximum - startFor(w)) / w) + 1.0; };
    if (binsFor(width) > double(MaxBins))
        width = std::ceil((maximum - minimum + 1.0) / double(MaxBins - 1));
    while (binsFor(width) > double(MaxBins))
        width *= 2.0;
    bins.width = width;
    bins.start = startFor(width);
    bins.counts.assign(std::size_t(binsFor(width)), 0);
    for (const double value : tenths) {
        const double slot = std::floor((value - bins.start) / width);
        const auto index = std::size_t(std::clamp(slot, 0.0, double(bins.counts.size() - 1)));
        ++bins.counts[index];
    }
    return bins;
}

double RoundBinWidth(double tenths)
{
    for (double power = 1.0;; power *= 10.0) {
        // 2.5 only from 1 g/dm3 on, where it is a whole number of tenths.
        for (const double step : {1.0, 2.0, 2.5, 5.0}) {
            const double width = step * power;
            if ((step != 2.5 || power >= 10.0) && width >= tenths)
                return width;
        }
    }
}

double AlignedBinWidth(double tenths, double span)
{
    if (!(span > 0.0))
        return RoundBinWidth(tenths);
    // One tenth divides every span of whole tenths.
    double narrower = 1.0;
    for (double width = 1.0; width <= span; width = RoundBinWidth(width + 1.0)) {
        if (std::fmod(span, width) != 0.0)
            continue;
        if (width >= tenths)
            return width;
        narrower = width;
    }
    return narrower;
}

Bins MakeLotBins(std::span<const double> tenths, std::optional<double> fixedWidth,
                 const DensityRange *band)
{
    Bins bins;
    if (tenths.empty())
        return bins;
    // The band's limits in tenths: the lowest and the highest shown density
    // inside.
    std::optional<double> low;
    std::optional<double> high;
    if (band && band->hasLow())
        low = Tenths(band->low);
    if (band && band->hasHigh())
        high = Tenths(band->high);
    const double span = low && high ? *high - *low : 0.0;
    double width = fixedWidth ? std::max(1.0, std::round(*fixedWidth))
                              : AlignedBinWidth(FreedmanDiaconisWidth(tenths), span);
    std::vector<double> values(tenths.begin(), tenths.end());
    const double median = Quantile(values, 0.5);
    // The densities that are not far: the median's own is always one.
    double nearMin = median;
    double nearMax = median;
    for (const double value : tenths) {
        if (value >= median * 0.5 && value <= median * 1.5) {
            nearMin = std::min(nearMin, value);
            nearMax = std::max(nearMax, value);
        }
    }
    const double anchor = low ? *low : high ? *high : 0.0;
    // A band of one density has no bin of its own to close.
    const bool closing = high && (!low || *high > *low);
    // The edge the upper limit closes for bins of width `w` from `start`.
    const auto closingEdge = [&](double w, double start) -> std::optional<double> {
        if (closing && std::fmod(*high - start, w) == 0.0)
            return high;
        return std::nullopt;
    };
    const auto binsOver = [&](double w, double &start) {
        double from = nearMin;
        for (const std::optional<double> &limit : {low, high}) {
            if (limit)
                from = std::min(from, *limit);
        }
        // A bin ends on the closed limit, rather than one begin there.
        if (closing)
            from = std::min(from, *high - 1.0);
        start = anchor + std::floor((from - anchor) / w) * w;
        // The last near density where it is drawn, and each limit with a bin
        // beyond it.
        const std::optional<double> closed = closingEdge(w, start);
        double to = closed && nearMax >= *closed ? nearMax - 1.0 : nearMax;
        for (const std::optional<double> &limit : {low, high}) {
            if (limit)
                to = std::max(to, *limit);
        }
        return std::floor((to - start) / w) + 1.0;
    };
    double start = 0.0;
    while (binsOver(width, start) > double(MaxBins)) {
        // Wider while the band still divides, then wider still regardless.
        const double aligned = AlignedBinWidth(width + 1.0, span);
        width = aligned > width ? aligned : RoundBinWidth(width + 1.0);
    }
    bins.width = width;
    bins.counts.assign(std::size_t(binsOver(width, start)), 0);
    bins.start = start;
    bins.closedAt = closingEdge(width, start);
    for (const double value : tenths) {
        const std::size_t slot = bins.slotOf(value);
        if (slot == Bins::FarBelow) {
            bins.lowest = bins.below == 0 ? value : std::min(bins.lowest, value);
            ++bins.below;
        } else if (slot == Bins::FarAbove) {
            bins.highest = bins.above == 0 ? value : std::max(bins.highest, value);
            ++bins.above;
        } else {
            ++bins.counts[slot];
        }
    }
    return bins;
}

} // namespace varlo::lot
