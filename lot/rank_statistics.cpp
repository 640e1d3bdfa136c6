#include "lot/rank_statistics.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace varlo::lot
{

namespace
{

// The sums over groups of t equal values that the tie corrections need.
struct TieSums {
    double pairs = 0.0;   // t (t - 1) / 2
    double triples = 0.0; // t (t - 1) (t - 2)
    double kendall = 0.0; // t (t - 1) (2 t + 5)

    void add(double t)
    {
        pairs += t * (t - 1.0) / 2.0;
        triples += t * (t - 1.0) * (t - 2.0);
        kendall += t * (t - 1.0) * (2.0 * t + 5.0);
    }
};

// The ties of a sorted sequence.
template <typename Equal> TieSums TiesOfSorted(std::size_t n, Equal equal)
{
    TieSums sums;
    std::size_t start = 0;
    for (std::size_t i = 1; i <= n; ++i) {
        if (i == n || !equal(start, i)) {
            sums.add(static_cast<double>(i - start));
            start = i;
        }
    }
    return sums;
}

// Sorts `values` by a merge sort and gives the number of pairs it found out
// of order (strictly greater before smaller).
std::uint64_t SortCountingInversions(std::vector<double> &values)
{
    std::vector<double> buffer(values.size());
    std::uint64_t inversions = 0;
    for (std::size_t width = 1; width < values.size(); width *= 2) {
        for (std::size_t left = 0; left < values.size(); left += 2 * width) {
            const std::size_t middle = std::min(left + width, values.size());
            const std::size_t right = std::min(left + 2 * width, values.size());
            std::size_t i = left;
            std::size_t j = middle;
            std::size_t out = left;
            while (i < middle && j < right) {
                if (values[j] < values[i]) {
                    inversions += middle - i;
                    buffer[out++] = values[j++];
                } else {
                    buffer[out++] = values[i++];
                }
            }
            while (i < middle)
                buffer[out++] = values[i++];
            while (j < right)
                buffer[out++] = values[j++];
        }
        values.swap(buffer);
    }
    return inversions;
}

// Above this many distinct values the inversions are counted by sorting.
constexpr std::size_t MostValuesRanked = 1 << 16;
static_assert(MostValuesRanked - 1 <= UINT16_MAX, "a value's id takes 16 bits");

// The inversions of `values` (strictly greater before smaller) and the ties
// among them, without sorting them, when they take at most MostValuesRanked
// distinct values, as densities in tenths do: a Fenwick tree of the ranks
// seen so far gives, for each value, how many greater ones came before it.
// That is a few passes over the values in the cache, where a merge sort of a
// million values makes twenty over memory. Empty with more distinct values.
std::optional<std::pair<std::uint64_t, TieSums>>
InversionsOfFewValues(std::span<const double> values)
{
    // Each distinct value's place of first appearance, and its count.
    std::unordered_map<double, std::uint32_t> index;
    std::vector<double> distinct;
    std::vector<std::uint64_t> counts;
    // MostValuesRanked ids fit in 16 bits: half the memory to fault in.
    std::vector<std::uint16_t> ids(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        const auto [entry, added] = index.try_emplace(values[i], std::uint32_t(distinct.size()));
        if (added) {
            if (distinct.size() == MostValuesRanked)
                return std::nullopt;
            distinct.push_back(values[i]);
            counts.push_back(0);
        }
        ids[i] = static_cast<std::uint16_t>(entry->second);
        ++counts[entry->second];
    }
    std::vector<std::uint32_t> byValue(distinct.size());
    std::iota(byValue.begin(), byValue.end(), std::uint32_t{0});
    std::sort(byValue.begin(), byValue.end(),
              [&distinct](std::uint32_t a, std::uint32_t b) { return distinct[a] < distinct[b]; });
    std::vector<std::uint32_t> rank(distinct.size());
    TieSums ties;
    for (std::uint32_t r = 0; r < byValue.size(); ++r) {
        rank[byValue[r]] = r + 1; // the tree counts from 1
        ties.add(static_cast<double>(counts[byValue[r]]));
    }
    std::vector<std::uint64_t> tree(distinct.size() + 1);
    std::uint64_t inversions = 0;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const std::uint32_t r = rank[ids[i]];
        std::uint64_t notGreater = 0;
        for (std::uint32_t k = r; k > 0; k &= k - 1)
            notGreater += tree[k];
        inversions += i - notGreater;
        for (std::uint32_t k = r; k < tree.size(); k += k & (~k + 1))
            ++tree[k];
    }
    return std::pair(inversions, ties);
}

// SplitMix64 (Steele, Lea and Flood 2014): the same numbers on every platform
// and standard library, unlike the distributions of <random>.
class PairDraw
{
public:
    std::uint64_t below(std::uint64_t n)
    {
        m_state += 0x9E3779B97F4A7C15u;
        std::uint64_t z = m_state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        z ^= z >> 31;
        // Its bias of at most n / 2^64 is far below anything a median could
        // show. The points drawn from are most often a power of two, whose
        // remainder needs no division: the same numbers, a third faster.
        return (n & (n - 1)) == 0 ? z & (n - 1) : z % n;
    }

private:
    std::uint64_t m_state = 20261213;
};

double Median(std::vector<double> &values)
{
    const std::size_t middle = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(middle), values.end());
    const double upper = values[middle];
    if (values.size() % 2 == 1)
        return upper;
    const double lower = *std::max_element(values.begin(), values.begin() + std::ptrdiff_t(middle));
    return (lower + upper) / 2.0;
}

} // namespace

double TwoSidedNormalP(double z)
{
    return std::min(1.0, std::erfc(std::abs(z) / std::sqrt(2.0)));
}

std::vector<double> HolmAdjusted(std::span<const double> p)
{
    std::vector<std::size_t> order(p.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&p](std::size_t a, std::size_t b) { return p[a] < p[b]; });
    std::vector<double> adjusted(p.size());
    double floor = 0.0;
    for (std::size_t rank = 0; rank < order.size(); ++rank) {
        const double factor = static_cast<double>(order.size() - rank);
        floor = std::max(floor, std::min(1.0, factor * p[order[rank]]));
        adjusted[order[rank]] = floor;
    }
    return adjusted;
}

std::optional<RankSumTest> MannWhitneyTest(double rankSum, std::uint64_t n1, std::uint64_t n2,
                                           double tieSum)
{
    if (n1 == 0 || n2 == 0)
        return std::nullopt;
    const double a = static_cast<double>(n1);
    const double b = static_cast<double>(n2);
    const double n = a + b;
    const double variance = a * b / 12.0 * ((n + 1.0) - tieSum / (n * (n - 1.0)));
    if (!(variance > 0.0))
        return std::nullopt;
    RankSumTest test;
    test.u = rankSum - a * (a + 1.0) / 2.0;
    const double deviation = test.u - a * b / 2.0;
    const double corrected = std::max(0.0, std::abs(deviation) - 0.5);
    test.z = std::copysign(corrected, deviation) / std::sqrt(variance);
    test.p = TwoSidedNormalP(test.z);
    return test;
}

std::optional<KendallTest> KendallTauTest(std::span<const double> x, std::span<const double> y)
{
    const std::size_t size = std::min(x.size(), y.size());
    if (size < 3)
        return std::nullopt;
    // The pairs in x's order, y rising within equal x. Positions in file
    // order rise strictly already: they are taken as they stand, with no
    // ties in x, and nothing copied.
    const std::span<const double> xIn = x.first(size);
    const std::span<const double> yIn = y.first(size);
    const bool rising =
        std::adjacent_find(xIn.begin(), xIn.end(), std::greater_equal<>()) == xIn.end();
    std::vector<double> ys;
    TieSums xTies;
    TieSums jointTies;
    if (!rising) {
        std::vector<double> xs(xIn.begin(), xIn.end());
        ys.assign(yIn.begin(), yIn.end());
        if (!std::is_sorted(xs.begin(), xs.end())) {
            std::vector<std::pair<double, double>> pairs(size);
            for (std::size_t i = 0; i < size; ++i)
                pairs[i] = {xs[i], ys[i]};
            std::sort(pairs.begin(), pairs.end());
            for (std::size_t i = 0; i < size; ++i)
                std::tie(xs[i], ys[i]) = pairs[i];
        } else {
            for (std::size_t start = 0, i = 1; i <= size; ++i) {
                if (i == size || xs[i] != xs[start]) {
                    std::sort(ys.begin() + std::ptrdiff_t(start), ys.begin() + std::ptrdiff_t(i));
                    start = i;
                }
            }
        }
        xTies = TiesOfSorted(size, [&](std::size_t a, std::size_t b) { return xs[a] == xs[b]; });
        jointTies = TiesOfSorted(
            size, [&](std::size_t a, std::size_t b) { return xs[a] == xs[b] && ys[a] == ys[b]; });
    }
    // Within a run of equal x the y are sorted already, so every inversion is
    // a discordant pair.
    auto counted = InversionsOfFewValues(rising ? yIn : std::span<const double>(ys));
    if (!counted) {
        if (rising)
            ys.assign(yIn.begin(), yIn.end());
        const std::uint64_t inversions = SortCountingInversions(ys);
        counted.emplace(inversions, TiesOfSorted(size, [&](std::size_t a, std::size_t b) {
                            return ys[a] == ys[b];
                        }));
    }
    const double discordant = static_cast<double>(counted->first);
    const TieSums &yTies = counted->second;

    const double n = static_cast<double>(size);
    const double pairs = n * (n - 1.0) / 2.0;
    if (xTies.pairs == pairs || yTies.pairs == pairs)
        return std::nullopt;
    const double score = pairs - xTies.pairs - yTies.pairs + jointTies.pairs - 2.0 * discordant;
    KendallTest test;
    test.tau = score / std::sqrt(pairs - xTies.pairs) / std::sqrt(pairs - yTies.pairs);
    const double m = n * (n - 1.0);
    const double variance = (m * (2.0 * n + 5.0) - xTies.kendall - yTies.kendall) / 18.0 +
                            2.0 * xTies.pairs * yTies.pairs / m +
                            xTies.triples * yTies.triples / (9.0 * m * (n - 2.0));
    test.z = score / std::sqrt(variance);
    test.p = TwoSidedNormalP(test.z);
    return test;
}

std::optional<double> TheilSenSlope(std::span<const double> x, std::span<const double> y)
{
    const std::size_t size = std::min(x.size(), y.size());
    const double pairs = static_cast<double>(size) * (static_cast<double>(size) - 1.0) / 2.0;
    std::vector<double> slopes;
    if (pairs <= static_cast<double>(TheilSenExactPairs)) {
        slopes.reserve(static_cast<std::size_t>(pairs));
        for (std::size_t i = 0; i < size; ++i) {
            for (std::size_t j = i + 1; j < size; ++j) {
                if (x[i] != x[j])
                    slopes.push_back((y[j] - y[i]) / (x[j] - x[i]));
            }
        }
    } else {
        PairDraw draw;
        // Selection sampling (Knuth's algorithm S): each point is kept with
        // the chance of the places left over the points left.
        const std::size_t wanted = std::min(size, TheilSenSampledPoints);
        std::vector<std::pair<double, double>> points;
        points.reserve(wanted);
        for (std::size_t i = 0; i < size && points.size() < wanted; ++i) {
            if (draw.below(size - i) < wanted - points.size())
                points.emplace_back(x[i], y[i]);
        }
        slopes.reserve(TheilSenExactPairs);
        // Draws of equal x are drawn again, but a lot whose x are nearly all
        // equal must not keep drawing forever.
        for (std::uint64_t attempt = 0;
             slopes.size() < TheilSenExactPairs && attempt < 4 * TheilSenExactPairs; ++attempt) {
            const auto &[xi, yi] = points[draw.below(points.size())];
            const auto &[xj, yj] = points[draw.below(points.size())];
            if (xi != xj)
                slopes.push_back((yj - yi) / (xj - xi));
        }
    }
    if (slopes.empty())
        return std::nullopt;
    return Median(slopes);
}

} // namespace varlo::lot
