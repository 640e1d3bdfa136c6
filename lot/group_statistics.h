#pragma once

#include "lot/density_tenths.h"
#include "lot/lot.h"
#include "lot/rank_statistics.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// A lot's densities by group: the rows with equal cells in some columns (a
// machine and a spindle, an operator), each group's figures, and whether its
// densities differ from those of the rest of the lot beyond chance.

namespace varlo::lot
{

// The columns named `names`, in their order; throws LotHeaderError for a name
// the header lacks or holds twice.
std::vector<std::size_t> GroupColumns(const LotColumns &columns,
                                      std::span<const std::string> names);

// How many densities of each shown value, lowest first.
using TenthsCounts = std::vector<std::pair<std::int64_t, std::uint64_t>>;

// A box of a box plot, in g/dm3: the quartiles by linear interpolation
// between order statistics (Hyndman and Fan's type 7, the default of R and
// NumPy), whiskers to the most extreme densities within 1.5 interquartile
// ranges of the box, and the distinct densities beyond them.
struct BoxFigures {
    double lowerWhisker = 0.0;
    double lowerQuartile = 0.0;
    double median = 0.0;
    double upperQuartile = 0.0;
    double upperWhisker = 0.0;
    std::vector<double> outliers;
};

// Empty without densities.
std::optional<BoxFigures> BoxOf(const TenthsCounts &counts);

struct GroupFigures {
    std::vector<std::string> key; // the cells of the grouping columns
    std::uint64_t rows = 0;       // every row, with a density or not
    TenthsMoments densities;      // the packages with a density, in or out of the band
    std::int64_t minimum = 0;     // tenths; with densities only
    std::int64_t maximum = 0;
    std::uint64_t below = 0; // below the band
    std::uint64_t above = 0;
    // Of the group's densities against all others; empty below two densities,
    // without other densities or with every density equal.
    std::optional<RankSumTest> test;
    std::optional<double> pValue; // the test's p, Holm-corrected over the groups tested
    std::optional<BoxFigures> box;
    bool differs() const { return pValue && *pValue < SignificanceLevel; }
    // The coefficient of variation in percent; empty for a mean of 0.
    std::optional<double> coefficientOfVariation() const;
};

// How many densities of each value a group holds, counted as they come: a
// count per tenth in a window around those seen so far, grown as they spread
// (a row costs an index, not a search), and the few far beyond it (a typing
// error) kept apart, so that the window stays within a few times the group's
// rows and a fixed ceiling.
class TenthsTally
{
public:
    void add(std::int64_t tenths);
    // Lowest first.
    TenthsCounts counts() const;

private:
    static constexpr std::size_t MaxWindow = 8192;

    std::uint64_t m_total = 0;
    std::int64_t m_base = 0;
    std::vector<std::uint64_t> m_window;
    TenthsCounts m_far; // lowest first
};

// Gathers a lot's rows into groups as they are read, in their order, keeping
// per group its rows and how many densities of each value it holds: memory
// grows with the groups and the distinct densities, not with the rows, and a
// row costs a look-up and a count. The figures come from these counts.
class LotGroups
{
public:
    LotGroups(std::vector<std::size_t> keyColumns, std::optional<DensityRange> range);

    // A row's cells (a short row's missing cells count as empty) and its
    // shown density, if it has one.
    void add(std::span<const std::string_view> cells, std::optional<double> shown);
    std::size_t size() const { return m_groups.size(); }

    // Every group's figures and tests, in the order the groups first appear.
    std::vector<GroupFigures> figures() const;
    // A group's densities, for its quartiles and outliers.
    TenthsCounts distribution(std::size_t group) const { return m_tallies[group].counts(); }

private:
    std::vector<std::size_t> m_keyColumns;
    std::optional<DensityRange> m_range;
    std::unordered_map<std::string, std::size_t> m_index; // by EncodedKey
    std::vector<GroupFigures> m_groups;
    std::vector<TenthsTally> m_tallies;
    std::string m_key; // reused from row to row
};

} // namespace varlo::lot
