/*
 * Keeps the rows of a lot in memory, with the text of all rows packed into one byte store and a
 * small fixed-size Row holding the offset and the numbers. Each field is stored as a
 * variable-length size followed by its bytes, the cells in column order and then the reason. The
 * header has to be set before the first append, because the column count decides how many fields
 * are written for a row and how many are skipped to find one. A summary is computed from the
 * stored numbers alone, so another band needs no file access.
 */
#include "ui/LotTable.h"

#include "lot/package_values.h"
#include "ui/HistogramBins.h"

#include <QtGlobal>

#include <algorithm>
#include <cstdint>

#if defined(Q_OS_LINUX)
#include <sys/mman.h>
#endif

namespace varlo::lotview
{

namespace
{

// Counts the size bytes PutField will write, at seven bits each: 127 takes one, 128 takes two.
// Both must follow the same scheme, since append sizes the store by this count.
std::size_t LengthBytes(std::size_t length)
{
    std::size_t bytes = 1;
    for (; length >= 0x80; length >>= 7)
        ++bytes;
    return bytes;
}

char *PutField(char *out, std::string_view text)
{
    // The low seven bits go first, and a set high bit means more follow. A length of 300 becomes
    // 0xAC (44 plus the high bit) and 0x02, which field reads back as 44 + 2 * 128.
    std::size_t length = text.size();
    while (length >= 0x80) {
        *out++ = static_cast<char>(0x80 | (length & 0x7F));
        length >>= 7;
    }
    *out++ = static_cast<char>(length);
    return std::copy(text.begin(), text.end(), out);
}

bool SameName(std::string_view a, std::string_view b)
{
    // Only ASCII letters are folded and only the first name is trimmed, so " Shape" equals "shape"
    // while the second name must come without blanks around it.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!a.empty() && blank(a.front()))
        a.remove_prefix(1);
    while (!a.empty() && blank(a.back()))
        a.remove_suffix(1);
    return std::ranges::equal(a, b, {}, lower, lower);
}

// Room for a large lot in the system's large pages where it has them: tens of
// megabytes otherwise fault in four kilobytes at a time, which costs the
// reading thread about a tenth of its time.
void AdviseLargePages([[maybe_unused]] const void *data, [[maybe_unused]] std::size_t bytes)
{
#if defined(Q_OS_LINUX) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t Large = 2 * 1024 * 1024;
    // The start is rounded up and the end down, so only whole 2 MB blocks are advised. A buffer
    // from 3 MB to 9 MB gives 4 MB to 8 MB; one without a whole block gives no call.
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + Large - 1) & ~(Large - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(Large - 1);
    // Only advice: where the system declines, the pages come as before.
    if (end > begin)
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
#endif
}

} // namespace

static_assert(sizeof(LotTable::Row) == 24, "a million rows take 24 MB");

void LotTable::reserveBytes(std::size_t bytes)
{
    // The advice comes right after reserving, before rows are written, because a page is given its
    // memory when it is first touched.
    m_store.reserve(bytes);
    AdviseLargePages(m_store.data(), m_store.capacity());
}

void LotTable::reserveRows(std::size_t rows)
{
    m_rows.reserve(rows);
    AdviseLargePages(m_rows.data(), m_rows.capacity() * sizeof(Row));
    m_densityTenths.reserve(rows);
    AdviseLargePages(m_densityTenths.data(), m_densityTenths.capacity() * sizeof(double));
}

void LotTable::setHeader(std::span<const std::string_view> names)
{
    m_columns.clear();
    m_inputs.clear();
    for (const std::string_view name : names) {
        m_columns.push_back(QString::fromUtf8(name.data(), qsizetype(name.size())));
        // A column counts as input when its name is "shape" or one of the value names of either
        // shape, whichever shape the rows use.
        bool input = SameName(name, "shape");
        for (const density::Shape shape : {density::Shape::Cylindrical, density::Shape::Conical}) {
            for (const std::string_view value : density::ValueNames(shape))
                input = input || SameName(name, value);
        }
        m_inputs.push_back(input);
    }
}

void LotTable::append(const RowResult &row)
{
    // A cell missing from the row is stored as an empty field of one size byte, so every row has
    // one field per column plus the reason. Cells beyond the header are dropped.
    const auto cell = [&row](std::size_t column) {
        return column < row.cells.size() ? row.cells[column] : std::string_view{};
    };
    // The row's fields go in at one stroke: a million rows grown byte by byte
    // cost the reading thread more than all its other bookkeeping.
    std::size_t bytes = LengthBytes(row.reason.size()) + row.reason.size();
    for (std::size_t column = 0; column < m_columns.size(); ++column)
        bytes += LengthBytes(cell(column).size()) + cell(column).size();
    const std::size_t offset = m_store.size();
    m_rows.push_back(Row{offset, row.kind, row.shown, row.density});
    // Holds the rows with a density only, so a position in this list is not a row index.
    if (row.kind == RowKind::Ok)
        m_densityTenths.push_back(Tenths(row.shown));
    m_store.resize(offset + bytes);
    char *out = m_store.data() + offset;
    for (std::size_t column = 0; column < m_columns.size(); ++column)
        out = PutField(out, cell(column));
    PutField(out, row.reason);
}

// Reads the field at offset and moves offset behind it, so repeated calls walk along a row. The
// view points into m_store, and a later append may move that memory.
std::string_view LotTable::field(std::uint64_t &offset) const
{
    std::size_t length = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(m_store[offset++]);
        length |= std::size_t(byte & 0x7F) << shift;
        if (byte < 0x80)
            break;
    }
    const std::string_view text(m_store.data() + offset, length);
    offset += length;
    return text;
}

std::string_view LotTable::cell(std::size_t index, std::size_t column) const
{
    // Fields have no index of their own, so the earlier ones are stepped over, and the cost grows
    // with the column. The index must be that of a stored row.
    std::uint64_t offset = m_rows[index].offset;
    for (std::size_t i = 0; i < column; ++i)
        field(offset);
    return field(offset);
}

std::string_view LotTable::reason(std::size_t index) const
{
    // The reason lies behind the last cell, where a column of that number would be.
    return cell(index, m_columns.size());
}

bool LotTable::isInput(std::size_t column) const
{
    return column < m_inputs.size() && m_inputs[column];
}

density::LotSummary LotTable::summary(const Band &band) const
{
    density::LotSummary summary;
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const Row &row = m_rows[i];
        // The status is worked out anew from the stored kind and shown value, so rows the band
        // excludes are counted under it without changing the table.
        summary.add(StatusIn(row.kind, row.shown, band), row.density, row.shown, number(i));
    }
    summary.blankLines = blankLines;
    return summary;
}

} // namespace varlo::lotview
