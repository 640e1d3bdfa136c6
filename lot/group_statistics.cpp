/*
 * Sorts a lot's rows into groups by the cells of chosen columns and works out each group's figures
 * from counts of its densities by value. While rows come in, a row's cells become one key, the key
 * finds the group's index, and that index serves both the group's figures and its tally. Ranks,
 * tests and boxes wait for figures(), since a group is tested against the rest of the lot. The
 * counts are handed on in ascending order, which the extremes and quantiles rely on.
 */
#include "lot/group_statistics.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace varlo::lot
{

namespace
{

// Each cell with its length before it, so that no two keys run together
// ("a,bc" and "ab,c" stay apart) whatever bytes the cells hold.
void EncodeKey(std::string &key, std::span<const std::string_view> cells,
               std::span<const std::size_t> columns)
{
    // Sized once and copied into, rather than appended to piece by piece:
    // this runs for every row.
    const auto cellAt = [&cells](std::size_t column) {
        return column < cells.size() ? cells[column] : std::string_view{};
    };
    std::size_t total = 0;
    for (const std::size_t column : columns)
        total += sizeof(std::size_t) + cellAt(column).size();
    // The caller passes the same string for every row, so once it has held the longest key this
    // allocates nothing.
    key.resize(total);
    char *out = key.data();
    for (const std::size_t column : columns) {
        const std::string_view cell = cellAt(column);
        const std::size_t size = cell.size();
        std::memcpy(out, &size, sizeof size);
        out += sizeof size;
        // An empty cell may have a null data pointer, which memcpy must not be given even for zero
        // bytes.
        if (size > 0)
            std::memcpy(out, cell.data(), size);
        out += size;
    }
}

// Inserts a new value where the search stops, so the list stays ascending and the next binary
// search still works.
void Count(TenthsCounts &counts, std::int64_t tenths)
{
    const auto at = std::lower_bound(counts.begin(), counts.end(), tenths,
                                     [](const std::pair<std::int64_t, std::uint64_t> &entry,
                                        std::int64_t value) { return entry.first < value; });
    if (at != counts.end() && at->first == tenths)
        ++at->second;
    else
        counts.insert(at, {tenths, 1});
}

// Each distinct density of the lot with its mid-rank among all densities,
// and the sum of t^3 - t over its runs of t equal values.
struct PooledRanks {
    std::vector<std::pair<std::int64_t, double>> midRanks;
    double tieSum = 0.0;
    std::uint64_t count = 0;

    // `tenths` must be one of the pooled values, as the search result is used unchecked; figures()
    // asks only for values from the tallies it pooled.
    double of(std::int64_t tenths) const
    {
        const auto at = std::lower_bound(midRanks.begin(), midRanks.end(), tenths,
                                         [](const std::pair<std::int64_t, double> &entry,
                                            std::int64_t value) { return entry.first < value; });
        return at->second;
    }
};

PooledRanks PoolRanks(std::span<const TenthsCounts> groups)
{
    TenthsCounts pooled;
    for (const TenthsCounts &counts : groups)
        pooled.insert(pooled.end(), counts.begin(), counts.end());
    // Brings equal values of different groups side by side, so that the loop below sees them as
    // one run.
    std::sort(pooled.begin(), pooled.end());
    PooledRanks ranks;
    for (std::size_t i = 0; i < pooled.size();) {
        const std::int64_t value = pooled[i].first;
        std::uint64_t ties = 0;
        for (; i < pooled.size() && pooled[i].first == value; ++i)
            ties += pooled[i].second;
        const double t = static_cast<double>(ties);
        // The mean of the ranks the run takes up: with 3 densities before it and t = 2, ranks 4
        // and 5 give 3 + 1.5 = 4.5. The count must therefore grow only after this line.
        ranks.midRanks.emplace_back(value, static_cast<double>(ranks.count) + (t + 1.0) / 2.0);
        ranks.tieSum += t * t * t - t;
        ranks.count += ties;
    }
    return ranks;
}

} // namespace

std::vector<std::size_t> GroupColumns(const LotColumns &columns, std::span<const std::string> names)
{
    std::vector<std::size_t> found;
    for (const std::string &name : names) {
        const std::vector<std::size_t> named = columns.named(name);
        const std::string quoted = "'" + name + "'";
        if (named.empty())
            throw LotHeaderError("no column " + quoted + " to group the rows by");
        // A repeated name is refused rather than settled on its first column, which might group
        // the rows by the wrong one.
        if (named.size() > 1)
            throw LotHeaderError("column " + quoted + " appears more than once");
        found.push_back(named.front());
    }
    return found;
}

std::optional<BoxFigures> BoxOf(const TenthsCounts &counts)
{
    std::uint64_t n = 0;
    for (const auto &entry : counts)
        n += entry.second;
    if (n == 0)
        return std::nullopt;
    // The k-th smallest density, from 0.
    const auto nth = [&counts](std::uint64_t k) {
        // Passes over whole entries: for counts 2, 3, 1 and k = 3, the first entry leaves k = 1,
        // which falls in the second.
        for (const auto &[tenths, count] : counts) {
            if (k < count)
                return FromTenths(double(tenths));
            k -= count;
        }
        return FromTenths(double(counts.back().first));
    };
    const auto quantile = [&](double p) {
        // For four densities and p = 0.25, h is 0.75: three quarters of the way from the smallest
        // to the second. The check on `below + 1` covers a single density, which has no neighbour.
        const double h = double(n - 1) * p;
        const auto below = std::uint64_t(h);
        const double low = nth(below);
        return below + 1 < n ? low + (h - double(below)) * (nth(below + 1) - low) : low;
    };
    BoxFigures box;
    box.lowerQuartile = quantile(0.25);
    box.median = quantile(0.5);
    box.upperQuartile = quantile(0.75);
    const double reach = 1.5 * (box.upperQuartile - box.lowerQuartile);
    // The whiskers start at the box and only move outward. For densities 0, 0, 0 and 10 the upper
    // quartile is 2.5 and 10 lies beyond the limit of 6.25, so the whisker stays at 2.5 instead of
    // falling back to 0.
    box.lowerWhisker = box.lowerQuartile;
    box.upperWhisker = box.upperQuartile;
    for (const auto &[tenths, count] : counts) {
        const double value = FromTenths(double(tenths));
        if (value < box.lowerQuartile - reach || value > box.upperQuartile + reach) {
            box.outliers.push_back(value);
            continue;
        }
        box.lowerWhisker = std::min(box.lowerWhisker, value);
        box.upperWhisker = std::max(box.upperWhisker, value);
    }
    return box;
}

void TenthsTally::add(std::int64_t tenths)
{
    ++m_total;
    if (m_window.empty()) {
        // Slot i of the window counts the value m_base + i; the first density opens it with a
        // single slot.
        m_base = tenths;
        m_window.assign(1, 1);
        return;
    }
    // Distances in unsigned arithmetic, which cannot overflow: the window may
    // reach past the largest tenths, and a far value lies anywhere.
    const std::uint64_t offset =
        static_cast<std::uint64_t>(tenths) - static_cast<std::uint64_t>(m_base);
    // Below the base the subtraction wraps round and the offset means nothing, hence the separate
    // test of the order.
    if (tenths >= m_base && offset < m_window.size()) {
        ++m_window[static_cast<std::size_t>(offset)];
        return;
    }
    // Grown to take it in if the window stays small beside the rows counted,
    // with room to spare on that side, so that it is seldom grown again.
    const std::uint64_t below =
        tenths < m_base ? static_cast<std::uint64_t>(m_base) - static_cast<std::uint64_t>(tenths)
                        : 0;
    // Slots missing past the last one: with base 100 and 10 slots, the value 112 has offset 12 and
    // needs 12 - 9 = 3 more.
    const std::uint64_t above = tenths > m_base ? offset - (m_window.size() - 1) : 0;
    // Ten densities allow 104 slots; from 2032 densities on, MaxWindow is the limit.
    const std::uint64_t ceiling = std::min<std::uint64_t>(MaxWindow, 64 + 4 * m_total);
    // Each distance is tested alone first, as a very large one could make the sum wrap round and
    // look small.
    if (below > MaxWindow || above > MaxWindow || m_window.size() + below + above > ceiling) {
        Count(m_far, tenths);
        return;
    }
    const std::uint64_t needed = m_window.size() + below + above;
    // Doubles the window where the ceiling allows. `needed` is within the ceiling here, so `size`
    // is never less and `size - needed` cannot wrap.
    const std::uint64_t size =
        std::min(ceiling, std::max<std::uint64_t>(needed, 2 * m_window.size()));
    if (tenths < m_base) {
        // The spare room stops at the smallest tenths there are.
        const std::uint64_t room =
            static_cast<std::uint64_t>(tenths) -
            static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::min());
        // With base 100, 10 slots and the value 97, `needed` is 13 and `size` 20, so 7 slots are
        // spare: 10 go in front and the base becomes 90.
        const std::uint64_t spare = std::min(size - needed, room);
        m_window.insert(m_window.begin(), static_cast<std::size_t>(below + spare), 0);
        m_base = static_cast<std::int64_t>(static_cast<std::uint64_t>(tenths) - spare);
    } else {
        m_window.resize(static_cast<std::size_t>(size), 0);
    }
    // The offset is worked out afresh because the base may have moved.
    ++m_window[static_cast<std::size_t>(static_cast<std::uint64_t>(tenths) -
                                        static_cast<std::uint64_t>(m_base))];
}

// Interleaves the window and the far list in one pass, as both run upward: far values below an
// occupied slot go before it, and those left over follow the last.
TenthsCounts TenthsTally::counts() const
{
    TenthsCounts counts;
    auto far = m_far.begin();
    for (std::size_t i = 0; i < m_window.size(); ++i) {
        // Skipped before the value is formed: an empty spare slot may stand for a value past the
        // largest tenths, where the addition would overflow.
        if (m_window[i] == 0)
            continue;
        const std::int64_t tenths = m_base + static_cast<std::int64_t>(i);
        for (; far != m_far.end() && far->first < tenths; ++far)
            counts.push_back(*far);
        counts.emplace_back(tenths, m_window[i]);
    }
    counts.insert(counts.end(), far, m_far.end());
    return counts;
}

std::optional<double> GroupFigures::coefficientOfVariation() const
{
    const double mean = densities.mean();
    // A group without densities has a mean of 0 as well, so it also ends here.
    if (mean == 0.0)
        return std::nullopt;
    return 100.0 * densities.standardDeviation() / mean;
}

LotGroups::LotGroups(std::vector<std::size_t> keyColumns, std::optional<DensityRange> range)
    : m_keyColumns(std::move(keyColumns)), m_range(range)
{
}

void LotGroups::add(std::span<const std::string_view> cells, std::optional<double> shown)
{
    EncodeKey(m_key, cells, m_keyColumns);
    // A known key keeps its index; a new one gets the current size, which is the place the group
    // appended below will take.
    auto [at, added] = m_index.try_emplace(m_key, m_groups.size());
    if (added) {
        GroupFigures &group = m_groups.emplace_back();
        for (const std::size_t column : m_keyColumns)
            group.key.emplace_back(column < cells.size() ? cells[column] : std::string_view{});
        // Grows in step with m_groups, so that one index fits both.
        m_tallies.emplace_back();
    }
    ++m_groups[at->second].rows;
    if (shown)
        m_tallies[at->second].add(DensityTenths(*shown));
}

std::vector<GroupFigures> LotGroups::figures() const
{
    // Filled in on a copy, so that the groups gathered so far stay as they are and a second call
    // does not count anything twice.
    std::vector<GroupFigures> groups = m_groups;
    std::vector<TenthsCounts> tallied;
    tallied.reserve(m_tallies.size());
    for (const TenthsTally &tally : m_tallies)
        tallied.push_back(tally.counts());
    for (std::size_t g = 0; g < groups.size(); ++g) {
        GroupFigures &group = groups[g];
        const TenthsCounts &counts = tallied[g];
        for (const auto &[tenths, count] : counts) {
            group.densities.add(tenths, count);
            // The shown density is the nearest double to its tenths / 10.
            const double shown = FromTenths(static_cast<double>(tenths));
            if (m_range && shown < m_range->low)
                group.below += count;
            if (m_range && shown > m_range->high)
                group.above += count;
        }
        if (!counts.empty()) {
            group.minimum = counts.front().first;
            group.maximum = counts.back().first;
        }
        group.box = BoxOf(counts);
    }
    // Needs the counts of all groups, so it comes after the loop that reads them and before the
    // first test.
    const PooledRanks ranks = PoolRanks(tallied);
    std::vector<std::size_t> tested;
    std::vector<double> p;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const std::uint64_t n = groups[g].densities.count();
        if (n < 2)
            continue;
        double rankSum = 0.0;
        // Equal densities share one mid-rank, so a value's share of the rank sum is that rank
        // times its count.
        for (const auto &[tenths, count] : tallied[g])
            rankSum += static_cast<double>(count) * ranks.of(tenths);
        groups[g].test = MannWhitneyTest(rankSum, n, ranks.count - n, ranks.tieSum);
        if (groups[g].test) {
            // `tested` and `p` grow together: entry i of one belongs to entry i of the other,
            // which leads each corrected value back to its group.
            tested.push_back(g);
            p.push_back(groups[g].test->p);
        }
    }
    // Holm's correction depends on how many p-values there are and how they order, so it runs once
    // over all of them; groups without a test do not count towards it.
    const std::vector<double> adjusted = HolmAdjusted(p);
    for (std::size_t i = 0; i < tested.size(); ++i)
        groups[tested[i]].pValue = adjusted[i];
    return groups;
}

} // namespace varlo::lot
