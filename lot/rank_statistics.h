#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// The rank-based tests a lot's groups and its run are judged by. They hold up
// against a typing error in the data, which a mean-based test does not: one
// density of 3.5 g/dm3 among 400 near 390 moves a rank by one place but a
// standard deviation by a factor of ten. Every p-value comes from the normal
// approximation, which is what a lot of hundreds of packages calls for.

namespace varlo::lot
{

// A p-value below this is taken as beyond chance: a group that differs from
// the rest of its lot, a trend over the run. Strict, because a lot is checked
// for many groups at once and a false alarm stops a machine.
inline constexpr double SignificanceLevel = 0.01;

// The probability of a standard normal deviate at least |z| from zero, either
// way.
double TwoSidedNormalP(double z);

// Holm's step-down correction of p-values for the number of tests: the i-th
// smallest of m is multiplied by m - i + 1, kept from falling below the one
// before and capped at 1. In the order given.
std::vector<double> HolmAdjusted(std::span<const double> p);

struct RankSumTest {
    double u = 0.0; // of the sample, the number of (sample, other) pairs it wins
    double z = 0.0; // continuity-corrected, signed: positive when the sample ranks high
    double p = 1.0; // two-sided
};

// Mann-Whitney's U test of a sample of `n1` values against `n2` others from
// the sum of the sample's mid-ranks in the pooled values, normal
// approximation with the tie correction (`tieSum` is the sum of t^3 - t over
// the pooled values' groups of t equal values) and a continuity correction of
// 1/2 towards the mean (as R's wilcox.test and SciPy do by default; it keeps
// the test from claiming more than the discrete statistic can). Empty when
// there is nothing to test: an empty side, or all values equal.
std::optional<RankSumTest> MannWhitneyTest(double rankSum, std::uint64_t n1, std::uint64_t n2,
                                           double tieSum);

struct KendallTest {
    double tau = 0.0; // tau-b, corrected for ties in either variable
    double z = 0.0;
    double p = 1.0; // two-sided
};

// Kendall's tau-b of the pairs (x[i], y[i]) with its test under the normal
// approximation with the variance corrected for ties (Kendall 1970), in
// O(n log n) by counting the inversions of y in x's order (Knight 1966): with
// a Fenwick tree of y's ranks when y takes few distinct values, as densities
// do, and with a merge sort otherwise. Empty below three pairs or when either
// variable is constant.
std::optional<KendallTest> KendallTauTest(std::span<const double> x, std::span<const double> y);

// Pairs the Theil-Sen slope works through before it samples, and points it
// draws its pairs from when it does.
inline constexpr std::uint64_t TheilSenExactPairs = 2'000'000;
inline constexpr std::size_t TheilSenSampledPoints = 65'536;

// The Theil-Sen slope of y over x: the median of the slopes of all pairs with
// different x (the mean of the two middle ones for an even count). Above
// TheilSenExactPairs pairs, the median of that many pairs drawn with a fixed
// seed, from at most TheilSenSampledPoints points also drawn with it (in their
// order, so that the draws stay in the cache): the same lot always gives the
// same slope, in a time that does not grow with the square of the lot, and
// for a lot that large its error lies far below the tenth a slope is shown
// with. Empty when no two x differ.
std::optional<double> TheilSenSlope(std::span<const double> x, std::span<const double> y);

} // namespace varlo::lot
