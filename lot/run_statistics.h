#pragma once

#include "lot/density_tenths.h"
#include "lot/rank_statistics.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// A lot's densities over its run, in the order the packages were wound: the
// individuals control chart (Shewhart's limits from the average moving range),
// runs on one side of the mean, and the trend.

namespace varlo::lot
{

// The individuals chart's factor: 3 / d2, d2 = 1.128 for moving ranges of two.
inline constexpr double MovingRangeFactor = 2.66;
// A run of this many points on one side of the mean is a signal.
inline constexpr std::size_t LongRun = 8;

// Points next to each other on one side of the mean, by their index in the run.
struct PointRun {
    std::size_t first = 0;
    std::size_t length = 0;
    int side = 0; // -1 below the mean, 1 above
    std::size_t last() const { return first + length - 1; }
};

struct RunFigures {
    TenthsMoments densities;
    // With two densities or more: the average moving range and the control
    // limits, in g/dm3.
    std::optional<double> averageMovingRange;
    double lowerLimit = 0.0;
    double upperLimit = 0.0;
    std::vector<std::size_t> beyondLimits; // strictly outside, by index
    // The longest run on one side of the mean (the first of equal length);
    // a density equal to the mean lies on neither side and ends a run.
    std::optional<PointRun> longestRun;
    std::vector<PointRun> longRuns; // every run of LongRun points or more
    // The Theil-Sen slope in g/dm3 per unit of the positions, and Kendall's
    // test of the densities against them.
    std::optional<double> slope;
    std::optional<KendallTest> trendTest;
    bool trendSignificant() const { return trendTest && trendTest->p < SignificanceLevel; }
};

// The figures of densities (in tenths) at increasing or equal positions (row
// numbers, or hours of a time column).
RunFigures AnalyseRun(std::span<const std::int64_t> tenths, std::span<const double> positions);

// Gathers a lot's densities in their order as its rows are read.
class LotRun
{
public:
    void add(std::uint64_t row, double shown)
    {
        m_tenths.push_back(DensityTenths(shown));
        m_rows.push_back(static_cast<double>(row));
    }
    // The row of the run's index-th density.
    std::uint64_t row(std::size_t index) const { return static_cast<std::uint64_t>(m_rows[index]); }
    // Positions are the row numbers: the slope is per row.
    RunFigures figures() const { return AnalyseRun(m_tenths, m_rows); }

private:
    std::vector<std::int64_t> m_tenths;
    std::vector<double> m_rows;
};

} // namespace varlo::lot
