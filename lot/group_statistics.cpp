#include "lot/group_statistics.h"

#include <algorithm>

namespace varlo::lot
{

namespace
{

// Each cell with its length before it, so that no two keys run together
// ("a,bc" and "ab,c" stay apart) whatever bytes the cells hold.
void EncodeKey(std::string &key, std::span<const std::string_view> cells,
               std::span<const std::size_t> columns)
{
    key.clear();
    for (const std::size_t column : columns) {
        const std::string_view cell = column < cells.size() ? cells[column] : std::string_view{};
        key.append(std::to_string(cell.size())).append(1, ':').append(cell);
    }
}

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
    std::sort(pooled.begin(), pooled.end());
    PooledRanks ranks;
    for (std::size_t i = 0; i < pooled.size();) {
        const std::int64_t value = pooled[i].first;
        std::uint64_t ties = 0;
        for (; i < pooled.size() && pooled[i].first == value; ++i)
            ties += pooled[i].second;
        const double t = static_cast<double>(ties);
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
        if (named.size() > 1)
            throw LotHeaderError("column " + quoted + " appears more than once");
        found.push_back(named.front());
    }
    return found;
}

std::optional<double> GroupFigures::coefficientOfVariation() const
{
    const double mean = densities.mean();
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
    auto [at, added] = m_index.try_emplace(m_key, m_groups.size());
    if (added) {
        GroupFigures &group = m_groups.emplace_back();
        for (const std::size_t column : m_keyColumns)
            group.key.emplace_back(column < cells.size() ? cells[column] : std::string_view{});
        m_counts.emplace_back();
    }
    GroupFigures &group = m_groups[at->second];
    ++group.rows;
    if (!shown)
        return;
    const std::int64_t tenths = DensityTenths(*shown);
    if (group.densities.count() == 0 || tenths < group.minimum)
        group.minimum = tenths;
    if (group.densities.count() == 0 || tenths > group.maximum)
        group.maximum = tenths;
    group.densities.add(tenths);
    if (m_range && *shown < m_range->low)
        ++group.below;
    if (m_range && *shown > m_range->high)
        ++group.above;
    Count(m_counts[at->second], tenths);
}

std::vector<GroupFigures> LotGroups::figures() const
{
    std::vector<GroupFigures> groups = m_groups;
    const PooledRanks ranks = PoolRanks(m_counts);
    std::vector<std::size_t> tested;
    std::vector<double> p;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const std::uint64_t n = groups[g].densities.count();
        if (n < 2)
            continue;
        double rankSum = 0.0;
        for (const auto &[tenths, count] : m_counts[g])
            rankSum += static_cast<double>(count) * ranks.of(tenths);
        groups[g].test = MannWhitneyTest(rankSum, n, ranks.count - n, ranks.tieSum);
        if (groups[g].test) {
            tested.push_back(g);
            p.push_back(groups[g].test->p);
        }
    }
    const std::vector<double> adjusted = HolmAdjusted(p);
    for (std::size_t i = 0; i < tested.size(); ++i)
        groups[tested[i]].pValue = adjusted[i];
    return groups;
}

} // namespace varlo::lot
