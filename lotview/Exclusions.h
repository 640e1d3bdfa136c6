#pragma once

// Rows left out of the statistics for a known data error, each with the
// user's reason. The window's own record: the file is never changed, and the
// command knows nothing of it.

#include <QString>

#include <cstddef>
#include <map>
#include <optional>
#include <span>

namespace varlo::lotview
{

class RowExclusions
{
public:
    // Rows by their index in the lot (0 for the first row of the file).
    void exclude(std::span<const std::size_t> rows, const QString &reason);
    // Takes rows back into the statistics; false when none of them was out.
    bool include(std::span<const std::size_t> rows);
    bool contains(std::size_t row) const { return m_reasons.contains(row); }
    std::optional<QString> reason(std::size_t row) const;
    std::size_t size() const { return m_reasons.size(); }
    bool empty() const { return m_reasons.empty(); }
    // In file order.
    const std::map<std::size_t, QString> &rows() const { return m_reasons; }

private:
    std::map<std::size_t, QString> m_reasons;
};

} // namespace varlo::lotview
