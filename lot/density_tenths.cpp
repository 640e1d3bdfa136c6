/*
 * Turns shown densities into whole tenths and gathers them one by one into a count, a sum and a
 * running spread, from which mean, deviation and side of the mean are read.
 */
#include "lot/density_tenths.h"

#include <cmath>

namespace varlo::lot
{

namespace
{

constexpr double TenthsBound = 4.6e18;

} // namespace

std::int64_t DensityTenths(double shown)
{
    const double tenths = shown * 10.0;
    // Negated so that a NaN, which fails every comparison, is caught here too and never reaches
    // llround.
    if (!(tenths < TenthsBound))
        return std::isnan(tenths) ? 0 : static_cast<std::int64_t>(TenthsBound);
    if (!(tenths > -TenthsBound))
        return -static_cast<std::int64_t>(TenthsBound);
    return std::llround(tenths);
}

void TenthsMoments::add(std::int64_t tenths)
{
    ++m_count;
    m_sum += tenths;
    const double value = static_cast<double>(tenths);
    const double delta = value - m_runningMean;
    m_runningMean += delta / static_cast<double>(m_count);
    m_squaredDeviations += delta * (value - m_runningMean);
}

double TenthsMoments::mean() const
{
    if (m_count == 0)
        return 0.0;
    return FromTenths(static_cast<double>(m_sum) / static_cast<double>(m_count));
}

double TenthsMoments::standardDeviation() const
{
    if (m_count < 2)
        return 0.0;
    return FromTenths(std::sqrt(m_squaredDeviations / static_cast<double>(m_count - 1)));
}

int TenthsMoments::sideOfMean(std::int64_t tenths) const
{
    // Multiplies instead of dividing, so no quotient is rounded: with 1 and 2 added (sum 3), the
    // value 2 gives 4 > 3, hence 1.
    const TenthsSum scaled = static_cast<TenthsSum>(tenths) * static_cast<TenthsSum>(m_count);
    return scaled < m_sum ? -1 : (scaled > m_sum ? 1 : 0);
}

} // namespace varlo::lot
