// How the lot window's histogram groups densities.

#include "lot/histogram_bins.h"

#include "lot/summary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace varlo::lot
{
namespace
{

using Values = std::vector<double>;
using Counts = std::vector<std::uint64_t>;

// The bins of shown densities, as the window makes them from its rows.
Bins BinsOfShown(const Values &shown, double fixedWidth)
{
    Values tenths(shown.size());
    std::ranges::transform(shown, tenths.begin(), Tenths);
    return MakeBinsOfTenths(tenths, fixedWidth > 0 ? std::optional(fixedWidth) : std::nullopt);
}

struct BinsCase {
    std::string name;
    Values shown;
    double fixedWidth = 0.0; // tenths; 0 for the data's own
    double start = 0.0;      // tenths
    double width = 0.0;      // tenths
    Counts counts;
};

TEST(HistogramBins, BinsFollowTheData)
{
    const std::vector<BinsCase> cases = {
        {"empty", {}, 0.0, 0.0, 1.0, {}},
        {"one value", {368.4}, 0.0, 3684.0, 1.0, {1}},
        {"all equal", Values(5, 3.3), 0.0, 33.0, 1.0, {5}},
        // No spread between the quartiles: the range is split as Sturges does,
        // into ceil(log2 8) + 1 = 4 parts of 2.5 g; edges at multiples of it.
        {"quartiles equal",
         {360.0, 365.0, 365.0, 365.0, 365.0, 365.0, 365.0, 370.0},
         0.0,
         3600.0,
         25.0,
         {1, 0, 6, 0, 1}},
        // 2 IQR / cbrt(n): quartiles 367.3 and 369.1 of eight values, so 2 *
        // 18 / 2 = 18 tenths, the first edge the multiple of 18 below 3660.
        {"Freedman-Diaconis",
         {366.0, 367.0, 367.4, 368.0, 368.5, 369.0, 369.4, 371.0},
         0.0,
         3654.0,
         18.0,
         {2, 3, 2, 1}},
        // Densities a tenth apart on an edge: 368.0 opens the second bin.
        {"fixed width, value on an edge",
         {367.9, 368.0, 368.4, 368.5},
         5.0,
         3675.0,
         5.0,
         {1, 2, 1}},
    };
    for (const BinsCase &c : cases) {
        SCOPED_TRACE(c.name);
        const Bins bins = BinsOfShown(c.shown, c.fixedWidth);
        EXPECT_EQ(bins.counts, c.counts);
        if (!c.counts.empty()) {
            EXPECT_EQ(bins.start, c.start);
            EXPECT_EQ(bins.width, c.width);
        }
        EXPECT_EQ(bins.total(), c.shown.size());
    }
}

// One package far off would ask for thousands of narrow bins: the width
// grows instead, and every value is still counted once.
TEST(HistogramBins, OutliersWidenTheBinsRatherThanMultiplyThem)
{
    Values lot;
    for (int i = 0; i < 500; ++i)
        lot.push_back(360.0 + (i % 100) / 10.0);
    Values high = lot;
    high.push_back(9999.9);
    Values low = lot;
    low.push_back(0.1);
    const std::vector<std::tuple<std::string, Values, double>> cases = {
        {"one far above", high, 0.0},
        {"one far below", low, 0.0},
        {"fixed width too narrow", high, 1.0},
        {"huge value", {1.0, 2.0, 1e300}, 0.0},
    };
    for (const auto &[name, shown, fixedWidth] : cases) {
        SCOPED_TRACE(name);
        const Bins bins = BinsOfShown(shown, fixedWidth);
        ASSERT_FALSE(bins.counts.empty());
        EXPECT_LE(bins.counts.size(), MaxBins);
        EXPECT_EQ(bins.total(), shown.size());
        EXPECT_GT(bins.counts.front(), 0u);
        EXPECT_GT(bins.counts.back(), 0u);
    }
}

// The quartiles interpolate between order statistics, whether the values
// are counted (whole tenths over a narrow range) or sorted.
TEST(HistogramBins, QuartilesGiveTheWidth)
{
    // 0 to 99: quartiles 24.75 and 74.25, 99 / cbrt(100) = 21.3.
    Values hundred;
    for (int i = 99; i >= 0; --i)
        hundred.push_back(i);
    Values far = hundred;
    far.back() = -5e6;
    const std::vector<std::tuple<std::string, Values, double>> cases = {
        // Sorted 1 1 3 3 3 5 7 9: quartiles 2.5 and 5.5, 2 * 3 / cbrt(8) = 3.
        {"counted, repeated values", {5, 1, 1, 9, 3, 3, 3, 7}, 3.0},
        {"sorted, not whole", {4.5, 0.5, 0.5, 8.5, 2.5, 2.5, 2.5, 6.5}, 3.0},
        {"counted, a hundred", hundred, 22.0},
        {"sorted, too wide to count", far, 22.0},
    };
    for (const auto &[name, tenths, width] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(FreedmanDiaconisWidth(tenths), width);
    }
}

TEST(HistogramBins, RoundWidths)
{
    // In tenths: 0.1, 0.2, 0.5 g/dm3, then 1, 2, 2.5, 5 times a power of ten.
    const std::vector<std::pair<double, double>> cases{
        {0.4, 1.0},   {1.0, 1.0},   {3.0, 5.0},     {6.0, 10.0},   {11.0, 20.0},
        {21.0, 25.0}, {26.0, 50.0}, {210.0, 250.0}, {251.0, 500.0}};
    for (const auto &[rough, round] : cases)
        EXPECT_EQ(RoundBinWidth(rough), round) << rough;
}

TEST(HistogramBins, LotBinsStandOnTheBandAndGatherTheFarOnes)
{
    // A lot around 368 with one typing error (3.5) and one hard package.
    const Values tenths{3680, 3672, 3675, 3690, 3661, 3684, 3679, 4620, 35};
    const DensityRange band{360.0, 372.0};
    const Bins bins = MakeLotBins(tenths, std::nullopt, &band);
    EXPECT_EQ(bins.width, RoundBinWidth(bins.width));
    // An edge on the band's lower limit, and both limits inside the axis.
    EXPECT_EQ(std::fmod(3600.0 - bins.start, bins.width), 0.0);
    EXPECT_LE(bins.start, 3600.0);
    EXPECT_GT(bins.highEdge(bins.counts.size() - 1), 3721.0);
    // 3.5 is gathered apart; 462.0 is a package, shown in its bin.
    EXPECT_EQ(bins.below, 1u);
    EXPECT_EQ(bins.lowest, 35.0);
    EXPECT_EQ(bins.above, 0u);
    EXPECT_LT(bins.slotOf(4620.0), bins.counts.size());
    EXPECT_EQ(bins.total(), tenths.size());

    // A band beyond the data still shows both its limits.
    const DensityRange wide{350.0, 430.0};
    const Bins covering = MakeLotBins(Values{3680, 3690}, 10.0, &wide);
    EXPECT_EQ(covering.start, 3500.0);
    EXPECT_GE(covering.highEdge(covering.counts.size() - 1), 4301.0);
    // Without a band, on multiples of the width.
    const Bins plain = MakeLotBins(Values{3680, 3691}, 5.0, nullptr);
    EXPECT_EQ(plain.start, 3680.0);
    EXPECT_EQ(plain.counts, (Counts{1, 0, 1}));
}

// With both limits of the band on edges, no bar holds densities from inside
// and outside it: the width is a round one that divides the band, and the bin
// ending on the upper limit holds the limit's own density, which the band
// holds.
TEST(HistogramBins, BothBandLimitsAreEdges)
{
    struct Case {
        const char *name;
        double low, high; // g/dm3
        double rough;     // the width the data ask for, in tenths
        double width;     // the width taken
    };
    const std::vector<Case> cases{
        {"12 wide: 2 g/dm3 rather than 2.5", 360.0, 372.0, 21.0, 20.0},
        {"80 wide takes 2.5 g/dm3", 350.0, 430.0, 21.0, 25.0},
        {"13 wide: only 1 g/dm3 divides it under 13", 360.0, 373.0, 15.0, 10.0},
        {"a width wider than the band: the widest that divides it", 360.0, 372.0, 300.0, 20.0},
        {"12.5 wide: 2.5 g/dm3", 360.0, 372.5, 8.0, 25.0},
        {"0.3 wide: 0.1 g/dm3", 360.0, 360.3, 2.0, 1.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const double span = Tenths(c.high) - Tenths(c.low);
        EXPECT_EQ(AlignedBinWidth(c.rough, span), c.width);
    }
    EXPECT_EQ(AlignedBinWidth(21.0, 0.0), 25.0); // without a band, as RoundBinWidth

    // A lot around 368 in the band 360 to 372, 2 g/dm3 wide bins.
    const Values tenths{3590, 3599, 3600, 3650, 3719, 3720, 3721, 3740, 3741, 3700};
    const DensityRange band{360.0, 372.0};
    const Bins bins = MakeLotBins(tenths, 20.0, &band);
    ASSERT_EQ(bins.width, 20.0);
    ASSERT_EQ(bins.closedAt, std::optional(3720.0));
    EXPECT_EQ(std::fmod(3600.0 - bins.start, 20.0), 0.0);
    EXPECT_EQ(std::fmod(3720.0 - bins.start, 20.0), 0.0);
    // What each density's bin holds: inside the band, or outside it, whole.
    for (const double value : tenths) {
        SCOPED_TRACE(value);
        const std::size_t slot = bins.slotOf(value);
        ASSERT_LT(slot, bins.counts.size());
        const auto [first, past] = bins.held(slot);
        EXPECT_LE(first, value);
        EXPECT_LT(value, past);
        const bool inside = value >= 3600.0 && value <= 3720.0;
        EXPECT_EQ(first >= 3600.0 && past - 1.0 <= 3720.0, inside);
    }
    // 372.0 lies in the bin drawn from 370.0 to 372.0, 372.1 and 374.0 in the
    // next; 374.1 beyond.
    EXPECT_EQ(bins.slotOf(3720), bins.slotOf(3700));
    EXPECT_EQ(bins.slotOf(3721), bins.slotOf(3740));
    EXPECT_EQ(bins.lowEdge(bins.slotOf(3721)), 3720.0);
    EXPECT_EQ(bins.slotOf(3741), bins.slotOf(3721) + 1);
    EXPECT_EQ(bins.total(), tenths.size());
    Counts counted(bins.counts.size(), 0);
    for (const double value : tenths)
        ++counted[bins.slotOf(value)];
    EXPECT_EQ(counted, bins.counts);

    // The data's own width, made to divide the band.
    const Bins own =
        MakeLotBins(Values{3610, 3640, 3660, 3680, 3690, 3710, 3715}, std::nullopt, &band);
    EXPECT_EQ(std::fmod(120.0, own.width), 0.0);
    EXPECT_EQ(own.closedAt, std::optional(3720.0));
    // An upper limit alone closes the bins too; a lower one alone closes none.
    const DensityRange upper{0.0, 372.0};
    const Bins onlyHigh = MakeLotBins(Values{3700, 3720, 3721}, 20.0, &upper);
    EXPECT_EQ(onlyHigh.closedAt, std::optional(3720.0));
    EXPECT_EQ(onlyHigh.slotOf(3720), onlyHigh.slotOf(3700));
    EXPECT_NE(onlyHigh.slotOf(3721), onlyHigh.slotOf(3720));
    const DensityRange lower{360.0, 0.0};
    EXPECT_FALSE(MakeLotBins(Values{3700, 3720}, 20.0, &lower).closedAt);
}

// The far densities' bars hold everything beyond the bins, so that the table
// can be filtered to them as to any bar.
TEST(HistogramBins, FarSlotsHoldWhatLiesBeyondTheBins)
{
    const Values tenths{3680, 3672, 3675, 3690, 3661, 3684, 3679, 35, 9000};
    const Bins bins = MakeLotBins(tenths, 10.0, nullptr);
    ASSERT_EQ(bins.below, 1u);
    ASSERT_EQ(bins.above, 1u);
    EXPECT_EQ(bins.slotOf(35), Bins::FarBelow);
    EXPECT_EQ(bins.slotOf(9000), Bins::FarAbove);
    for (const std::size_t far : {Bins::FarBelow, Bins::FarAbove}) {
        const auto [first, past] = bins.held(far);
        for (const double value : tenths)
            EXPECT_EQ(value >= first && value < past, bins.slotOf(value) == far) << value;
    }
}

} // namespace
} // namespace varlo::lot
