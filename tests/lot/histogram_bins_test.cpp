// How the lot window's histogram groups densities.

#include "lot/histogram_bins.h"

#include <QTest>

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
};

QTEST_GUILESS_MAIN(HistogramBinsTest)
#include "histogram_bins_test.moc"
