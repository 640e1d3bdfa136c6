/*
 * Packs a lot into one growing byte store and reads it back: append() writes each row's cells and
 * then its reason as length-prefixed fields, and a Row keeps where they start. cell() and reason()
 * walk those prefixes from that start, so setHeader() has to come before the first append(), which
 * lays down one field for each column. The shown densities of Ok rows are also gathered in tenths
 * as they arrive. summary() and countedTenths() consult the shared exclusions at each call, so a
 * changed exclusion needs nothing here rebuilt.
 */
#include "lotview/LotTable.h"

#include "lot/histogram_bins.h"

#include <QtGlobal>

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(Q_OS_LINUX)
#include <sys/mman.h>
#endif

namespace varlo::lotview
{

namespace
{

// The bytes of a length prefix: seven bits each, the last without the top bit.
constexpr std::size_t MaxLengthBytes = (sizeof(std::size_t) * 8 + 6) / 7;

// Copies a cell of a few bytes, as most are, in a few moves rather than a
// call; never reads or writes past either end.
char *CopyBytes(char *out, std::string_view text)
{
    const char *in = text.data();
    const std::size_t n = text.size();
    if (n > 16) {
        std::memcpy(out, in, n);
    } else if (n >= 8) {
        // Two eight-byte moves that may overlap: for 11 bytes they cover 0 to 7 and 3 to 10.
        std::uint64_t head = 0;
        std::uint64_t tail = 0;
        std::memcpy(&head, in, 8);
        std::memcpy(&tail, in + n - 8, 8);
        std::memcpy(out, &head, 8);
        std::memcpy(out + n - 8, &tail, 8);
    } else if (n >= 4) {
        std::uint32_t head = 0;
        std::uint32_t tail = 0;
        std::memcpy(&head, in, 4);
        std::memcpy(&tail, in + n - 4, 4);
        std::memcpy(out, &head, 4);
        std::memcpy(out + n - 4, &tail, 4);
    } else if (n > 0) {
        out[0] = in[0];
        // Lengths 1 to 3 share these stores without a further branch: 2 bytes write indices 0, 1
        // and 1.
        out[n / 2] = in[n / 2];
        out[n - 1] = in[n - 1];
    }
    return out + n;
}

char *PutField(char *out, std::string_view text)
{
    std::size_t length = text.size();
    // The low seven bits go first, so a length of 300 becomes AC 02: 300 & 0x7F is 2C, stored with
    // the top bit set, then 300 >> 7 is 2.
    while (length >= 0x80) {
        *out++ = static_cast<char>(0x80 | (length & 0x7F));
        length >>= 7;
    }
    *out++ = static_cast<char>(length);
    return CopyBytes(out, text);
}

// Room for a large lot in the system's large pages where it has them: tens of
// megabytes otherwise fault in four kilobytes at a time, which costs the
// reading thread about a tenth of its time.
void AdviseLargePages([[maybe_unused]] const void *data, [[maybe_unused]] std::size_t bytes)
{
#if defined(Q_OS_LINUX) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t Large = 2 * 1024 * 1024;
    // The start is rounded up and the end down, so the advice covers only whole large pages inside
    // the block and no neighbouring memory; a small block can leave none.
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
    if (bytes <= m_capacity)
        return;
    // Not zeroed: the store only ever takes pages it writes to.
    auto store = std::make_unique_for_overwrite<char[]>(bytes);
    if (m_size > 0)
        std::memcpy(store.get(), m_store.get(), m_size);
    m_store = std::move(store);
    m_capacity = bytes;
    AdviseLargePages(m_store.get(), m_capacity);
}

void LotTable::reserveRows(std::size_t rows)
{
    m_rows.reserve(rows);
    AdviseLargePages(m_rows.data(), m_rows.capacity() * sizeof(Row));
    m_densityTenths.reserve(rows);
    AdviseLargePages(m_densityTenths.data(), m_densityTenths.capacity() * sizeof(double));
}

void LotTable::setHeader(std::span<const std::string> names)
{
    m_columns.clear();
    m_inputs.clear();
    for (const std::string &name : names) {
        m_columns.push_back(QString::fromStdString(name));
        m_inputs.push_back(lot::IsInputColumn(name));
    }
}

void LotTable::append(const RowResult &row)
{
    const auto cell = [&row](std::size_t column) {
        return column < row.cells.size() ? row.cells[column] : std::string_view{};
    };
    // An upper bound that counts each prefix at its full length, so that PutField() can write the
    // whole row without checking for room.
    std::size_t most = MaxLengthBytes + row.reason.size();
    for (std::size_t column = 0; column < m_columns.size(); ++column)
        most += MaxLengthBytes + cell(column).size();
    // Growing by at least half keeps repeated appends from copying the store each time: at a
    // capacity of 1000 with 1050 needed, it becomes 1500.
    if (m_size + most > m_capacity)
        reserveBytes(std::max(m_size + most, m_capacity + m_capacity / 2));
    m_rows.push_back(Row{m_size, row.kind, row.shown, row.density});
    // Rows of other kinds add nothing here, so positions in m_densityTenths are not row indices.
    if (row.kind == RowKind::Ok)
        m_densityTenths.push_back(lot::Tenths(row.shown));
    char *const start = m_store.get() + m_size;
    char *out = start;
    // A row short of cells gets empty fields and surplus cells are dropped, so the reason is
    // always field number m_columns.size(), where reason() looks.
    for (std::size_t column = 0; column < m_columns.size(); ++column)
        out = PutField(out, cell(column));
    out = PutField(out, row.reason);
    m_size += std::size_t(out - start);
}

std::string_view LotTable::field(std::uint64_t &offset) const
{
    std::size_t length = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(m_store[offset++]);
        length |= std::size_t(byte & 0x7F) << shift;
        if (byte < 0x80)
            break;
    }
    // The view points into the store and is valid only until the store is next reallocated.
    const std::string_view text(m_store.get() + offset, length);
    offset += length;
    return text;
}

std::string_view LotTable::cell(std::size_t index, std::size_t column) const
{
    std::uint64_t offset = m_rows[index].offset;
    for (std::size_t i = 0; i < column; ++i)
        field(offset);
    return field(offset);
}

std::string_view LotTable::reason(std::size_t index) const
{
    return cell(index, m_columns.size());
}

bool LotTable::isInput(std::size_t column) const
{
    return column < m_inputs.size() && m_inputs[column];
}

lot::LotSummary LotTable::summary(const Band &band) const
{
    lot::LotSummary summary;
    summary.range = band.range();
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const Row &row = m_rows[i];
        if (exclusions->contains(i))
            summary.exclude();
        else
            summary.add(StatusIn(row.kind, row.shown, band), row.density, row.shown, number(i));
    }
    summary.blankLines = blankLines;
    summary.encoding = encoding;
    summary.firstWindows1252Row = firstWindows1252Row;
    return summary;
}

std::span<const double> LotTable::countedTenths(std::vector<double> &storage) const
{
    // With exclusions the densities are taken from the rows again, since m_densityTenths does not
    // say which row each came from; `storage` must then outlive the span.
    if (exclusions->empty())
        return m_densityTenths;
    storage.clear();
    storage.reserve(m_densityTenths.size());
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (counted(i))
            storage.push_back(lot::Tenths(m_rows[i].shown));
    }
    return storage;
}

void LotTable::takeNotes(const lot::LotSummary &reading)
{
    blankLines = reading.blankLines;
    encoding = reading.encoding;
    firstWindows1252Row = reading.firstWindows1252Row;
}

} // namespace varlo::lotview
