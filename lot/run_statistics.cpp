/*
 * Works out the control limits, the runs on one side of the mean and the trend of a series of
 * densities. The moments are gathered first, since the limits and the sides both need the final
 * mean; one pass then finds the points beyond the limits and the runs. The slope may be computed
 * on a second thread meanwhile.
 */
#include "lot/run_statistics.h"

#include "lot/background.h"

#include <cstdlib>

namespace varlo::lot
{

namespace
{

// Below this many densities a thread costs more than it saves.
constexpr std::size_t RunWorkedOutAside = 50000;

} // namespace

RunFigures AnalyseRun(std::span<const std::int64_t> tenths, std::span<const double> positions)
{
    RunFigures figures;
    if (tenths.size() < 2) {
        for (const std::int64_t value : tenths)
            figures.densities.add(value);
        return figures;
    }
    std::vector<double> values(tenths.size());
    for (std::size_t i = 0; i < tenths.size(); ++i)
        values[i] = FromTenths(static_cast<double>(tenths[i]));
    // The slope shares nothing with the rest but its input: on a large lot,
    // where it takes a tenth of a second, it is worked out beside it.
    Background aside;
    // The thread writes figures.slope and reads `values` by reference, so nothing else here may
    // touch the slope or change `values` before the wait at the end.
    if (tenths.size() >= RunWorkedOutAside)
        aside.start([&] { figures.slope = TheilSenSlope(positions, values); });
    else
        figures.slope = TheilSenSlope(positions, values);

    for (const std::int64_t value : tenths)
        figures.densities.add(value);
    // Tenths 3900, 3910, 3895 move by 10 and 15: 25 over two steps is 12.5 tenths, or 1.25 g/dm3.
    double movingRanges = 0.0;
    for (std::size_t i = 1; i < tenths.size(); ++i)
        movingRanges += std::abs(static_cast<double>(tenths[i] - tenths[i - 1]));
    const double averageMovingRange =
        FromTenths(movingRanges / static_cast<double>(tenths.size() - 1));
    const double mean = figures.densities.mean();
    figures.averageMovingRange = averageMovingRange;
    figures.lowerLimit = mean - MovingRangeFactor * averageMovingRange;
    figures.upperLimit = mean + MovingRangeFactor * averageMovingRange;

    PointRun run;
    const auto close = [&figures](const PointRun &ended) {
        if (ended.length == 0)
            return;
        // Strictly longer, so that the first of equal runs stays.
        if (!figures.longestRun || ended.length > figures.longestRun->length)
            figures.longestRun = ended;
        if (ended.length >= LongRun)
            figures.longRuns.push_back(ended);
    };
    for (std::size_t i = 0; i < tenths.size(); ++i) {
        const double shown = FromTenths(static_cast<double>(tenths[i]));
        if (shown < figures.lowerLimit || shown > figures.upperLimit)
            figures.beyondLimits.push_back(i);
        const int side = figures.densities.sideOfMean(tenths[i]);
        if (side != 0 && side == run.side) {
            ++run.length;
            continue;
        }
        close(run);
        run = side == 0 ? PointRun{} : PointRun{i, 1, side};
    }
    // The last run has no later point to end it.
    close(run);

    figures.trendTest = KendallTauTest(positions, values);
    // The slope must be in place before `figures` is handed back.
    aside.waitOldest();
    return figures;
}

} // namespace varlo::lot
