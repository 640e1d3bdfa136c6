// The statistics of a lot's groups and run against values computed
// independently: by hand in the comments, and with SciPy by
// statistics_references.py, whose output the tables hold.

#include "lot/group_statistics.h"
#include "lot/rank_statistics.h"
#include "lot/run_order.h"
#include "lot/run_statistics.h"
#include "lot/statistics_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <iomanip>
#include <limits>
#include <map>
#include <string>
#include <vector>

using namespace varlo::lot;

namespace
{

using Values = std::vector<double>;

// A lot of groups named by one cell each, every row with a density.
std::vector<GroupFigures> GroupsOf(const std::vector<std::pair<std::string, Values>> &lot,
                                   std::optional<DensityRange> range = std::nullopt)
{
    LotGroups groups({0}, range);
    for (const auto &[name, values] : lot) {
        for (const double value : values) {
            const std::string_view cells[] = {name};
            groups.add(cells, value);
        }
    }
    return groups.figures();
}

// The p-value of a group of `a` against the values of `b`, with no third
// group to correct for.
std::optional<RankSumTest> TestOf(const Values &a, const Values &b)
{
    const std::vector<GroupFigures> groups = GroupsOf({{"a", a}, {"b", b}});
    return groups.front().test;
}

std::vector<std::int64_t> Tenths(const Values &values)
{
    std::vector<std::int64_t> tenths;
    for (const double value : values)
        tenths.push_back(DensityTenths(value));
    return tenths;
}

Values Positions(std::size_t n)
{
    Values x;
    for (std::size_t i = 1; i <= n; ++i)
        x.push_back(double(i));
    return x;
}

} // namespace

TEST(RankStatistics, MannWhitneyAgainstSciPy)
{
    struct Case {
        const char *name;
        Values a, b;
        double u, p;
    };
    // Worked by hand for "separate": ranks 1, 2, 3 give U = 6 - 6 = 0 against
    // a mean of 4.5 and a variance of 3 * 3 * 7 / 12 = 5.25, so z = (0 - 4.5 +
    // 0.5) / 2.2913 = -1.7457 and p = 0.0809.
    const Case cases[] = {
        {"separate", {1, 2, 3}, {4, 5, 6}, 0.0, 0.08085559837005224},
        {"ties",
         {368.4, 368.4, 369.0, 370.1},
         {367.2, 368.4, 368.4, 366.0, 369.0, 365.5},
         19.5,
         0.12239804644933015},
        {"one against many",
         {380.0, 381.5},
         {370.0, 371.2, 369.9, 372.4, 370.0, 368.8, 371.1},
         14.0,
         0.05600660695070729},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<RankSumTest> test = TestOf(c.a, c.b);
        ASSERT_TRUE(test);
        EXPECT_DOUBLE_EQ(test->u, c.u);
        EXPECT_NEAR(test->p, c.p, 1e-12);
    }
    EXPECT_LT(TestOf({1, 2, 3}, {4, 5, 6})->z, 0) << "the lower group has a negative z";
    EXPECT_FALSE(TestOf({5, 5, 5}, {5, 5})) << "all equal: nothing to test";
}

TEST(RankStatistics, HolmByHand)
{
    // Sorted 0.005, 0.01, 0.03, 0.04 times 4, 3, 2, 1: 0.02, 0.03, 0.06, 0.04,
    // the last raised to the 0.06 before it; a product above 1 stays 1.
    const std::vector<double> p{0.01, 0.04, 0.03, 0.005};
    const std::vector<double> adjusted = HolmAdjusted(p);
    const std::vector<double> expected{0.03, 0.06, 0.06, 0.02};
    for (std::size_t i = 0; i < p.size(); ++i)
        EXPECT_NEAR(adjusted[i], expected[i], 1e-15) << i;
    EXPECT_EQ(HolmAdjusted(std::vector<double>{0.6, 0.7}), (std::vector<double>{1.0, 1.0}));
}

TEST(RankStatistics, KendallAndTheilSenAgainstSciPy)
{
    struct Case {
        const char *name;
        Values x, y;
        double tau, p, slope;
    };
    const Case cases[] = {
        {"rising",
         Positions(10),
         {368.4, 367.2, 369.0, 369.0, 370.1, 368.8, 371.5, 371.5, 372.0, 370.9},
         0.6592611948214577,
         0.008926875535053645,
         0.46666666666665907},
        {"ties in both",
         {1, 1, 2, 3, 3, 3, 4, 5, 6, 7},
         {5, 4, 4, 6, 6, 3, 7, 4, 8, 8},
         0.5185580382410345,
         0.050316022664420784,
         0.6},
        {"falling",
         Positions(6),
         {10, 9.5, 9.5, 9, 7, 8},
         -0.8280786712108251,
         0.021717302554090816,
         -0.5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<KendallTest> test = KendallTauTest(c.x, c.y);
        ASSERT_TRUE(test);
        EXPECT_NEAR(test->tau, c.tau, 1e-12);
        EXPECT_NEAR(test->p, c.p, 1e-12);
        EXPECT_NEAR(*TheilSenSlope(c.x, c.y), c.slope, 1e-9);
        // The pairs in another order are the same pairs.
        const Values x(c.x.rbegin(), c.x.rend());
        const Values y(c.y.rbegin(), c.y.rend());
        EXPECT_NEAR(KendallTauTest(x, y)->tau, c.tau, 1e-12);
        EXPECT_NEAR(KendallTauTest(x, y)->p, c.p, 1e-12);
        EXPECT_NEAR(*TheilSenSlope(x, y), c.slope, 1e-9);
    }
    EXPECT_FALSE(KendallTauTest(Positions(5), Values(5, 368.4))) << "a constant density";
    EXPECT_FALSE(TheilSenSlope(Values(4, 1.0), Values{1, 2, 3, 4})) << "no two positions differ";
}

TEST(RankStatistics, TheilSenBeyondTheExactPairsStaysClose)
{
    // 4000 rows make about 8 million pairs, twice what is worked through.
    const Values x = Positions(4000);
    Values y;
    for (const double i : x)
        y.push_back(double(long(i) / 10 + 5 * (long(i) * 7919 % 1009)) / 10);
    const double slope = *TheilSenSlope(x, y);
    // Within half a shown tenth of a slope per 100 rows.
    EXPECT_NEAR(slope, 0.009862869198312234, 0.0005) << std::setprecision(17) << slope;
    EXPECT_EQ(slope, *TheilSenSlope(x, y)) << "the same lot, the same slope";
    const KendallTest test = *KendallTauTest(x, y);
    EXPECT_NEAR(test.tau, 0.05088332866960597, 1e-12);
    EXPECT_NEAR(test.p, 1.401028534812838e-06, 1e-15);
}

TEST(RankStatistics, KendallOverMoreDistinctValuesThanRanked)
{
    // 70,000 distinct values, beyond the ranks the inversions are counted
    // by; in file order and backwards.
    const Values x = Positions(70000);
    Values y;
    for (const double i : x)
        y.push_back(double(long(i) * 7919 % 100003) / 7 + i / 1000);
    const Values backX(x.rbegin(), x.rend());
    const Values backY(y.rbegin(), y.rend());
    for (const KendallTest &test : {*KendallTauTest(x, y), *KendallTauTest(backX, backY)}) {
        EXPECT_NEAR(test.tau, 0.0032848559061047808, 1e-12);
        EXPECT_NEAR(test.p, 0.19236857376439953, 1e-9);
    }
}

TEST(GroupStatistics, FiguresAndHolmAgainstSciPy)
{
    const std::vector<GroupFigures> groups = GroupsOf({
        {"A", {368.4, 367.2, 369.0, 368.8, 367.9, 368.1}},
        {"B", {368.0, 369.1, 367.5, 368.4, 368.6, 367.7}},
        {"C", {372.5, 373.0, 371.8, 372.2, 373.4, 372.9}},
        {"D", {366.3}},
    });
    ASSERT_EQ(groups.size(), 4u);
    struct Expected {
        double mean, sd, p;
        bool differs;
    };
    const Expected expected[] = {
        {368.2333333333333, 0.6531972647421865, 0.37623772530402255, false},
        {368.21666666666664, 0.5980523945831827, 0.37623772530402255, false},
        {372.6333333333334, 0.5819507424745289, 0.0021892153142114607, true},
    };
    for (std::size_t g = 0; g < 3; ++g) {
        SCOPED_TRACE(groups[g].key.front());
        EXPECT_NEAR(groups[g].densities.mean(), expected[g].mean, 1e-9);
        EXPECT_NEAR(groups[g].densities.standardDeviation(), expected[g].sd, 1e-9);
        ASSERT_TRUE(groups[g].pValue);
        EXPECT_NEAR(*groups[g].pValue, expected[g].p, 1e-12);
        EXPECT_EQ(groups[g].differs(), expected[g].differs);
    }
    EXPECT_EQ(groups[2].minimum, 3718);
    EXPECT_EQ(groups[2].maximum, 3734);
    // One package: counted, not tested, and not counted among the tests.
    EXPECT_EQ(groups[3].densities.count(), 1u);
    EXPECT_FALSE(groups[3].test);
    EXPECT_FALSE(groups[3].pValue);
}

TEST(GroupStatistics, GroupsWithoutATest)
{
    // One group has no others to be compared with; equal densities have no
    // ranks to tell apart; a group of one is only counted.
    for (const auto &lot : std::vector<std::vector<std::pair<std::string, Values>>>{
             {{"only", {368.4, 367.2, 369.0}}},
             {{"a", {368.4, 368.4}}, {"b", {368.4, 368.4, 368.4}}},
             {{"a", {368.4}}, {"b", {370.0}}, {"c", {371.0}}},
         }) {
        for (const GroupFigures &group : GroupsOf(lot)) {
            EXPECT_FALSE(group.pValue) << group.key.front();
            EXPECT_FALSE(group.differs());
        }
    }
}

TEST(GroupStatistics, RowsAndKeys)
{
    // Rows without a density count as rows; a short row's missing key cell
    // is empty; keys do not run together; the band's sides are counted.
    LotGroups groups({0, 1}, DensityRange{360.0, 372.0});
    const std::vector<std::vector<std::string_view>> rows{{"M1", "3"},  {"M1", "3"}, {"M1", "3"},
                                                          {"M1,", "3"}, {"M1"},      {"M", "13"}};
    const std::vector<std::optional<double>> densities{350.0, std::nullopt, 380.0,
                                                       368.4, 368.0,        367.0};
    for (std::size_t i = 0; i < rows.size(); ++i)
        groups.add(rows[i], densities[i]);
    const std::vector<GroupFigures> figures = groups.figures();
    ASSERT_EQ(figures.size(), 4u);
    EXPECT_EQ(figures[0].key, (std::vector<std::string>{"M1", "3"}));
    EXPECT_EQ(figures[0].rows, 3u);
    EXPECT_EQ(figures[0].densities.count(), 2u);
    EXPECT_EQ(figures[0].below, 1u);
    EXPECT_EQ(figures[0].above, 1u);
    EXPECT_EQ(figures[2].key, (std::vector<std::string>{"M1", ""}));
    EXPECT_EQ(figures[3].key, (std::vector<std::string>{"M", "13"}));
}

TEST(RunStatistics, LimitsAndRunsByHand)
{
    // Mean 34 / 17 = 2.0 exactly. The 2.0 at index 4 lies on neither side, so
    // the ones make two runs of four, not one of eight; the threes one of
    // eight. Moving ranges 0,0,0,1,1,0,0,0,2 and seven 0: 4 / 16 = 0.25, so
    // the limits are 2 -+ 0.665 and every 1 and 3 lies beyond them.
    const Values values{1, 1, 1, 1, 2, 1, 1, 1, 1, 3, 3, 3, 3, 3, 3, 3, 3};
    const RunFigures run = AnalyseRun(Tenths(values), Positions(values.size()));
    EXPECT_DOUBLE_EQ(run.densities.mean(), 2.0);
    ASSERT_TRUE(run.averageMovingRange);
    EXPECT_DOUBLE_EQ(*run.averageMovingRange, 0.25);
    EXPECT_DOUBLE_EQ(run.lowerLimit, 2.0 - 0.665);
    EXPECT_DOUBLE_EQ(run.upperLimit, 2.0 + 0.665);
    EXPECT_EQ(run.beyondLimits.size(), 16u);
    ASSERT_TRUE(run.longestRun);
    EXPECT_EQ(run.longestRun->first, 9u);
    EXPECT_EQ(run.longestRun->length, 8u);
    EXPECT_EQ(run.longestRun->side, 1);
    ASSERT_EQ(run.longRuns.size(), 1u);

    // Seven on a side is no signal; the first of two longest runs is named.
    const Values seven{1, 1, 1, 1, 1, 1, 1, 3, 3, 3, 3, 3, 3, 3};
    const RunFigures short_ = AnalyseRun(Tenths(seven), Positions(seven.size()));
    EXPECT_EQ(short_.longestRun->length, 7u);
    EXPECT_EQ(short_.longestRun->side, -1);
    EXPECT_TRUE(short_.longRuns.empty());

    // A point beyond the limits: 10 among steady values.
    const Values spike{5, 5.1, 5, 4.9, 5, 10, 5, 5.1, 4.9, 5};
    const RunFigures spiked = AnalyseRun(Tenths(spike), Positions(spike.size()));
    EXPECT_EQ(spiked.beyondLimits, std::vector<std::size_t>{5});

    const RunFigures one = AnalyseRun(Tenths({368.4}), Positions(1));
    EXPECT_FALSE(one.averageMovingRange);
    EXPECT_FALSE(one.trendTest);
}

TEST(RunStatistics, TrendInWords)
{
    // A drift of 0.2 per row over a steady wobble is significant and said in
    // words; the same wobble without it is not. The long run's slope and
    // test are worked out side by side.
    for (const int rows : {60, 60000}) {
        SCOPED_TRACE(rows);
        Values drifting;
        Values steady;
        for (int i = 0; i < rows; ++i) {
            const double wobble = (i * 37 % 11) / 2.0;
            drifting.push_back(std::round((380 + 0.2 * i + wobble) * 10) / 10);
            steady.push_back(380 + wobble);
        }
        LotRun drift;
        LotRun flat;
        for (std::size_t i = 0; i < drifting.size(); ++i) {
            drift.add(i + 1, drifting[i]);
            flat.add(i + 1, steady[i]);
        }
        const RunFigures figures = drift.figures();
        ASSERT_TRUE(figures.slope);
        EXPECT_NEAR(*figures.slope, 0.2, 0.05);
        EXPECT_TRUE(figures.trendSignificant());
        const varlo::Separators point{u'.', u','};
        const auto rowOf = [](std::size_t index) { return std::uint64_t(index + 1); };
        const std::string text = FormatRunSummary(figures, rowOf, point);
        EXPECT_NE(text.find("trend: the density rises by "), std::string::npos) << text;
        EXPECT_NE(text.find(" g/dm3 per 100 rows (Theil-Sen), "), std::string::npos) << text;
        const std::string none = FormatRunSummary(flat.figures(), rowOf, point);
        EXPECT_NE(none.find("trend: none beyond chance ("), std::string::npos) << none;
    }
}

TEST(StatisticsText, GroupsAsCsvAndTable)
{
    const std::vector<GroupFigures> groups = GroupsOf({
        {"A", {368.4, 367.2, 369.0, 368.8, 367.9, 368.1}},
        {"B", {368.0, 369.1, 367.5, 368.4, 368.6, 367.7}},
        {"C", {372.5, 373.0, 371.8, 372.2, 373.4, 372.9}},
        {"D", {366.3}},
    });
    const std::vector<std::string> names{"spindle"};
    std::string csv;
    WriteGroupsCsv(csv, groups, names, ';', false, {{u',', u'.'}, false});
    EXPECT_EQ(csv, "spindle;rows;packages;mean;standard_deviation;cv;minimum;maximum;p_value;"
                   "differs\n"
                   "A;6;6;368,2;0,7;0,2;367,2;369,0;0,376;no\n"
                   "B;6;6;368,2;0,6;0,2;367,5;369,1;0,376;no\n"
                   "C;6;6;372,6;0,6;0,2;371,8;373,4;0,00219;yes\n"
                   "D;1;1;366,3;;;366,3;366,3;;\n");
    const std::string table = FormatGroupTable(groups, names, {{u'.', u','}, false});
    // The group that differs comes first, said higher; the untested last.
    const std::size_t c = table.find("\nC ");
    ASSERT_NE(c, std::string::npos) << table;
    EXPECT_LT(c, table.find("\nA ")) << table;
    EXPECT_NE(table.find("* higher\n"), std::string::npos) << table;
    EXPECT_NE(table.find("not tested\n"), std::string::npos) << table;
}

TEST(GroupStatistics, BoxAgainstNumPy)
{
    // numpy.percentile([1, 2, 2, 3, 4, 5, 9, 30], [25, 50, 75]) gives 2.0, 3.5
    // and 6.0: the reach is 1.5 * 4 = 6, so 30 lies beyond it and the upper
    // whisker ends at 9.
    const TenthsCounts counts{{10, 1}, {20, 2}, {30, 1}, {40, 1}, {50, 1}, {90, 1}, {300, 1}};
    const std::optional<BoxFigures> box = BoxOf(counts);
    ASSERT_TRUE(box);
    EXPECT_DOUBLE_EQ(box->lowerQuartile, 2.0);
    EXPECT_DOUBLE_EQ(box->median, 3.5);
    EXPECT_DOUBLE_EQ(box->upperQuartile, 6.0);
    EXPECT_DOUBLE_EQ(box->lowerWhisker, 1.0);
    EXPECT_DOUBLE_EQ(box->upperWhisker, 9.0);
    EXPECT_EQ(box->outliers, std::vector<double>{30.0});
    EXPECT_DOUBLE_EQ(BoxOf({{3684, 1}})->median, 368.4);
    EXPECT_FALSE(BoxOf({}));
}

// The tally counts every value whatever order they come in, near or far:
// against a std::map of the same values.
TEST(GroupStatistics, TallyCountsAsAMap)
{
    const std::int64_t big = std::numeric_limits<std::int64_t>::max();
    const std::int64_t small = std::numeric_limits<std::int64_t>::min();
    std::vector<std::int64_t> wide;
    for (std::int64_t i = 0; i < 3000; ++i)
        wide.push_back(4000 + (i * 7919) % 20011 - 10000); // spreads beyond the window
    const std::vector<std::vector<std::int64_t>> cases{
        {4200},
        {4200, 4201, 4199, 4200, 4100, 4300, 4200},
        {4200, 4190, 4210, 35, 4205, 4195},           // a typing error far below
        {4200, 4190, 4210, 42000, 4205, 4195, 41990}, // and far above
        {big, small, 0, big, small, -1, 1},
        wide,
    };
    for (const std::vector<std::int64_t> &values : cases) {
        TenthsTally tally;
        std::map<std::int64_t, std::uint64_t> expected;
        for (const std::int64_t value : values) {
            tally.add(value);
            ++expected[value];
        }
        const TenthsCounts counts = tally.counts();
        EXPECT_EQ(counts, TenthsCounts(expected.begin(), expected.end()))
            << values.size() << " values from " << values.front();
    }
}

TEST(RunOrder, TimesAndNumbers)
{
    struct Case {
        const char *cell;
        std::optional<double> timeOfDay;
        std::optional<double> dateTime; // hours from 1970-01-01
        std::optional<double> number;
    };
    const std::vector<Case> cases{
        {"10:05", 10 + 5 / 60.0, {}, {}},
        {"7:30:36", 7.51, {}, {}},
        {"23:59:59.5", 23 + 59 / 60.0 + 59.5 / 3600, {}, {}},
        {"24:00", {}, {}, {}},
        {"10:60", {}, {}, {}},
        {"10:5", {}, {}, {}},
        {"10:05 ", {}, {}, {}},
        // 2026-12-13 is day 20800 from 1970-01-01.
        {"2026-12-13T10:05", {}, 20800 * 24 + 10 + 5 / 60.0, {}},
        {"2026-12-13 00:00:00", {}, 20800 * 24.0, {}},
        {"1970-01-01T00:00", {}, 0.0, {}},
        {"2024-02-29T12:00", {}, 19782 * 24 + 12.0, {}},
        {"2026-02-29T12:00", {}, {}, {}},
        {"2026-13-01T12:00", {}, {}, {}},
        {"2026-12-13", {}, {}, {}},
        {"17", {}, {}, 17.0},
        {"17.5", {}, {}, 17.5},
        {"-3", {}, {}, -3.0},
        {"P-17", {}, {}, {}},
        {"", {}, {}, {}},
        {"nan", {}, {}, {}},
    };
    for (const Case &c : cases) {
        const auto near = [&c](std::optional<double> got, std::optional<double> want) {
            EXPECT_EQ(got.has_value(), want.has_value()) << c.cell;
            if (got && want) {
                EXPECT_NEAR(*got, *want, 1e-9) << c.cell;
            }
        };
        near(TimeOfDayHours(c.cell), c.timeOfDay);
        near(DateTimeHours(c.cell), c.dateTime);
        near(OrderNumber(c.cell), c.number);
    }
}

// Ordered by a time column: the run follows the times, a row whose cell is no
// time is left out and named, and the slope is per hour. By a number: per
// 100 packages in that order.
TEST(RunOrder, ByTimeAndByNumber)
{
    RunByColumn byTime;
    RunByColumn byNumber;
    // The file holds them out of order: row r was wound at 06:00 + 10 min per
    // package, at 380 + 1 g/dm3 per hour with a wobble.
    const std::vector<int> order{5, 0, 3, 1, 4, 2, 8, 6, 9, 7, 11, 10, 13, 12, 15, 14, 17, 16};
    for (std::size_t row = 0; row < order.size(); ++row) {
        const int k = order[row];
        const int minutes = 6 * 60 + 10 * k;
        char time[16];
        std::snprintf(time, sizeof time, "%02d:%02d", minutes / 60, minutes % 60);
        const double density = 380.0 + k / 6.0 + (k % 3 == 0 ? 0.4 : -0.2);
        byTime.add(row + 2, time, std::round(density * 10) / 10);
        byNumber.add(row + 2, std::to_string(k + 1), std::round(density * 10) / 10);
    }
    byTime.add(100, "late", 390.0);
    byTime.add(101, "", 390.0);
    const OrderedRun timed = byTime.figures();
    EXPECT_EQ(timed.kind, RunOrderKind::TimeOfDay);
    EXPECT_EQ(timed.unplaced, (std::vector<std::uint64_t>{100, 101}));
    ASSERT_EQ(timed.rows.size(), order.size());
    EXPECT_EQ(timed.rows.front(), 3u); // k = 0 is the file's second row
    ASSERT_TRUE(timed.figures.slope);
    EXPECT_NEAR(*timed.figures.slope, 1.0, 0.25); // g/dm3 per hour
    const varlo::Separators point{u'.', u','};
    const std::string text = FormatOrderedRunSummary(timed, "wound", point);
    EXPECT_EQ(text.rfind("run order: by wound (time of day)\n"
                         "not in the run: 2 with a density whose wound is no time of day "
                         "(row 100, row 101)\n",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find(" g/dm3 per hour (Theil-Sen), "), std::string::npos) << text;

    const OrderedRun numbered = byNumber.figures();
    EXPECT_EQ(numbered.kind, RunOrderKind::Number);
    EXPECT_TRUE(numbered.unplaced.empty());
    EXPECT_EQ(numbered.rows, timed.rows);
    ASSERT_TRUE(numbered.figures.slope);
    // 1/6 g/dm3 per package: about 16.7 per 100.
    EXPECT_NEAR(100 * *numbered.figures.slope, 16.7, 4.0);
    EXPECT_NE(FormatOrderedRunSummary(numbered, "package", point).find(" per 100 packages "),
              std::string::npos);
}
