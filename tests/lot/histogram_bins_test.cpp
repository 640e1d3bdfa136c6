// How the lot window's histogram groups densities.

#include "lot/histogram_bins.h"

#include "lot/summary.h"

#include <QTest>

#include <cmath>

#include <vector>

using namespace varlo::lot;
using Values = std::vector<double>;
using Counts = std::vector<std::uint64_t>;

Q_DECLARE_METATYPE(Values)
Q_DECLARE_METATYPE(Counts)

class HistogramBinsTest : public QObject
{
    Q_OBJECT

private slots:
    void binsFollowTheData_data()
    {
        QTest::addColumn<Values>("shown");
        QTest::addColumn<double>("fixedWidth"); // tenths; 0 for the data's own
        QTest::addColumn<double>("start");      // tenths
        QTest::addColumn<double>("width");      // tenths
        QTest::addColumn<Counts>("counts");

        QTest::newRow("empty") << Values{} << 0.0 << 0.0 << 1.0 << Counts{};
        QTest::newRow("one value") << Values{368.4} << 0.0 << 3684.0 << 1.0 << Counts{1};
        QTest::newRow("all equal") << Values(5, 3.3) << 0.0 << 33.0 << 1.0 << Counts{5};
        // No spread between the quartiles: the range is split as Sturges does,
        // into ceil(log2 8) + 1 = 4 parts of 2.5 g; edges at multiples of it.
        QTest::newRow("quartiles equal")
            << Values{360.0, 365.0, 365.0, 365.0, 365.0, 365.0, 365.0, 370.0} << 0.0 << 3600.0
            << 25.0 << Counts{1, 0, 6, 0, 1};
        // 2 IQR / cbrt(n): quartiles 367.3 and 369.1 of eight values, so 2 *
        // 18 / 2 = 18 tenths, the first edge the multiple of 18 below 3660.
        QTest::newRow("Freedman-Diaconis")
            << Values{366.0, 367.0, 367.4, 368.0, 368.5, 369.0, 369.4, 371.0} << 0.0 << 3654.0
            << 18.0 << Counts{2, 3, 2, 1};
        // Densities a tenth apart on an edge: 368.0 opens the second bin.
        QTest::newRow("fixed width, value on an edge")
            << Values{367.9, 368.0, 368.4, 368.5} << 5.0 << 3675.0 << 5.0 << Counts{1, 2, 1};
    }

    void binsFollowTheData()
    {
        QFETCH(Values, shown);
        QFETCH(double, fixedWidth);
        QFETCH(double, start);
        QFETCH(double, width);
        QFETCH(Counts, counts);
        const Bins bins =
            MakeBins(shown, fixedWidth > 0 ? std::optional(fixedWidth) : std::nullopt);
        QCOMPARE(bins.counts, counts);
        if (!counts.empty()) {
            QCOMPARE(bins.start, start);
            QCOMPARE(bins.width, width);
        }
        QCOMPARE(bins.total(), shown.size());
    }

    // One package far off would ask for thousands of narrow bins: the width
    // grows instead, and every value is still counted once.
    void outliersWidenTheBinsRatherThanMultiplyThem_data()
    {
        QTest::addColumn<Values>("shown");
        QTest::addColumn<double>("fixedWidth");
        Values lot;
        for (int i = 0; i < 500; ++i)
            lot.push_back(360.0 + (i % 100) / 10.0);
        Values high = lot;
        high.push_back(9999.9);
        Values low = lot;
        low.push_back(0.1);
        QTest::newRow("one far above") << high << 0.0;
        QTest::newRow("one far below") << low << 0.0;
        QTest::newRow("fixed width too narrow") << high << 1.0;
        QTest::newRow("huge value") << Values{1.0, 2.0, 1e300} << 0.0;
    }

    void outliersWidenTheBinsRatherThanMultiplyThem()
    {
        QFETCH(Values, shown);
        QFETCH(double, fixedWidth);
        const Bins bins =
            MakeBins(shown, fixedWidth > 0 ? std::optional(fixedWidth) : std::nullopt);
        QVERIFY(!bins.counts.empty());
        QVERIFY(bins.counts.size() <= MaxBins);
        QCOMPARE(bins.total(), shown.size());
        QVERIFY(bins.counts.front() > 0);
        QVERIFY(bins.counts.back() > 0);
    }

    // The quartiles interpolate between order statistics, whether the values
    // are counted (whole tenths over a narrow range) or sorted.
    void quartilesGiveTheWidth_data()
    {
        QTest::addColumn<Values>("tenths");
        QTest::addColumn<double>("width");
        // Sorted 1 1 3 3 3 5 7 9: quartiles 2.5 and 5.5, 2 * 3 / cbrt(8) = 3.
        QTest::newRow("counted, repeated values") << Values{5, 1, 1, 9, 3, 3, 3, 7} << 3.0;
        QTest::newRow("sorted, not whole") << Values{4.5, 0.5, 0.5, 8.5, 2.5, 2.5, 2.5, 6.5} << 3.0;
        // 0 to 99: quartiles 24.75 and 74.25, 99 / cbrt(100) = 21.3.
        Values hundred;
        for (int i = 99; i >= 0; --i)
            hundred.push_back(i);
        QTest::newRow("counted, a hundred") << hundred << 22.0;
        Values far = hundred;
        far.back() = -5e6;
        QTest::newRow("sorted, too wide to count") << far << 22.0;
    }

    void quartilesGiveTheWidth()
    {
        QFETCH(Values, tenths);
        QFETCH(double, width);
        QCOMPARE(FreedmanDiaconisWidth(tenths), width);
    }

    void roundWidths()
    {
        // In tenths: 0.1, 0.2, 0.5 g/dm3, then 1, 2, 2.5, 5 times a power of ten.
        const std::vector<std::pair<double, double>> cases{
            {0.4, 1.0},   {1.0, 1.0},   {3.0, 5.0},     {6.0, 10.0},   {11.0, 20.0},
            {21.0, 25.0}, {26.0, 50.0}, {210.0, 250.0}, {251.0, 500.0}};
        for (const auto &[rough, round] : cases)
            QCOMPARE(RoundBinWidth(rough), round);
    }

    void lotBinsStandOnTheBandAndGatherTheFarOnes()
    {
        // A lot around 368 with one typing error (3.5) and one hard package.
        Values tenths{3680, 3672, 3675, 3690, 3661, 3684, 3679, 4620, 35};
        const DensityRange band{360.0, 372.0};
        const Bins bins = MakeLotBins(tenths, std::nullopt, &band);
        QCOMPARE(bins.width, RoundBinWidth(bins.width));
        // An edge on the band's lower limit, and both limits inside the axis.
        QCOMPARE(std::fmod(3600.0 - bins.start, bins.width), 0.0);
        QVERIFY(bins.start <= 3600.0);
        QVERIFY(bins.highEdge(bins.counts.size() - 1) > 3721.0);
        // 3.5 is gathered apart; 462.0 is a package, shown in its bin.
        QCOMPARE(bins.below, std::uint64_t(1));
        QCOMPARE(bins.lowest, 35.0);
        QCOMPARE(bins.above, std::uint64_t(0));
        QVERIFY(bins.highEdge(bins.counts.size() - 1) > 4620.0);
        QCOMPARE(bins.total(), std::uint64_t(tenths.size()));

        // A band beyond the data still shows both its limits.
        const DensityRange wide{350.0, 430.0};
        const Bins covering = MakeLotBins(Values{3680, 3690}, 10.0, &wide);
        QCOMPARE(covering.start, 3500.0);
        QVERIFY(covering.highEdge(covering.counts.size() - 1) >= 4301.0);
        // Without a band, on multiples of the width.
        const Bins plain = MakeLotBins(Values{3680, 3691}, 5.0, nullptr);
        QCOMPARE(plain.start, 3680.0);
        QCOMPARE(plain.counts, (Counts{1, 0, 1}));
    }
};

QTEST_GUILESS_MAIN(HistogramBinsTest)
#include "histogram_bins_test.moc"
