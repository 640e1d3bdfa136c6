#pragma once

#include <cstdint>

// The lot's densities as the result field shows them, one decimal, held in
// whole tenths of g/dm3: ranks, ties, runs and means then compare exactly, and
// the command and the window, which both show these densities, agree to the
// last digit whatever order they add them in.

namespace varlo::lot
{

// Sums of tenths, wide enough for ten million densities of any size a tenth
// can hold.
#if defined(__SIZEOF_INT128__)
using TenthsSum = __int128;
#else
using TenthsSum = long double;
#endif

// A shown density in tenths. Beyond +-4.6e17 g/dm3 (a typing error of many
// digits) it is held as that bound: still the most extreme of its lot, which
// is all the rank tests ask of it.
std::int64_t DensityTenths(double shown);

inline double FromTenths(double tenths)
{
    return tenths / 10.0;
}

// Count, exact mean and sample standard deviation of densities in tenths.
class TenthsMoments
{
public:
    void add(std::int64_t tenths);
    std::uint64_t count() const { return m_count; }
    // In g/dm3; 0 without densities.
    double mean() const;
    // Divided by n - 1, in g/dm3; 0 below two densities.
    double standardDeviation() const;
    // -1, 0 or 1 as `tenths` lies below, on or above the mean, exactly.
    int sideOfMean(std::int64_t tenths) const;

private:
    std::uint64_t m_count = 0;
    TenthsSum m_sum = 0;
    // Welford's running mean and sum of squared deviations, in tenths: the
    // spread without the cancellation of a sum of squares.
    double m_runningMean = 0.0;
    double m_squaredDeviations = 0.0;
};

} // namespace varlo::lot
