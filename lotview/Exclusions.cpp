/*
 * Keeps the reason for each excluded row; excluding a row again replaces its reason.
 */
#include "lotview/Exclusions.h"

namespace varlo::lotview
{

void RowExclusions::exclude(std::span<const std::size_t> rows, const QString &reason)
{
    for (const std::size_t row : rows)
        m_reasons.insert_or_assign(row, reason);
}

bool RowExclusions::include(std::span<const std::size_t> rows)
{
    bool any = false;
    // The erase stands left of ||, so it still runs for the later rows once `any` is true.
    for (const std::size_t row : rows)
        any = m_reasons.erase(row) > 0 || any;
    return any;
}

std::optional<QString> RowExclusions::reason(std::size_t row) const
{
    const auto found = m_reasons.find(row);
    if (found == m_reasons.end())
        return std::nullopt;
    return found->second;
}

} // namespace varlo::lotview
