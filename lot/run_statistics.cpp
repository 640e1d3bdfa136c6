#include "lot/run_statistics.h"

#include <cstdlib>

namespace varlo::lot
{

RunFigures AnalyseRun(std::span<const std::int64_t> tenths, std::span<const double> positions)
{
    RunFigures figures;
    for (const std::int64_t value : tenths)
        figures.densities.add(value);
    if (tenths.size() < 2)
        return figures;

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
    close(run);

    std::vector<double> values(tenths.size());
    for (std::size_t i = 0; i < tenths.size(); ++i)
        values[i] = FromTenths(static_cast<double>(tenths[i]));
    figures.slope = TheilSenSlope(positions, values);
    figures.trendTest = KendallTauTest(positions, values);
    return figures;
}

} // namespace varlo::lot
