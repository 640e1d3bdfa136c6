/*
 * Turns the bytes of a density lot file into a header and row results, and can run the same
 * computation again to write the command's output. Until the header is found, LotReading passes
 * each chunk to a CSV reader before the lot itself, so the column count is known when rows are
 * fitted to it. Rows are computed without a density band; StatusIn applies one afterwards, so a
 * new band needs no new reading. finish must follow the last feed.
 */
#include "ui/LotReading.h"

#include "ui/FieldSeparators.h"

#include <QCryptographicHash>
#include <QFile>

#include <algorithm>
#include <new>

namespace varlo::lotview
{

namespace
{

using density::RowStatus;

constexpr qint64 ReadChunk = 256 * 1024;

// OutOfRange folds into Ok because it depends on the band, while the kind stays with the row.
// StatusIn separates the two again.
RowKind KindOf(RowStatus status)
{
    switch (status) {
    case RowStatus::Ok:
    case RowStatus::OutOfRange:
        return RowKind::Ok;
    case RowStatus::NoResult:
        return RowKind::NoResult;
    case RowStatus::Overflow:
        return RowKind::Overflow;
    case RowStatus::Invalid:
        break;
    }
    return RowKind::Invalid;
}

} // namespace

std::optional<density::DensityRange> Band::range() const
{
    // No bound at all gives no range, so StatusIn lets every density pass. With one bound set, the
    // other keeps the default of DensityRange.
    if (!low && !high)
        return std::nullopt;
    density::DensityRange range;
    if (low)
        range.low = *low;
    if (high)
        range.high = *high;
    return range;
}

density::LotOptions CommandOptions(const Band &band)
{
    // The file decides its separators and delimiter, as for the command
    // without options.
    return density::LotOptions{std::nullopt, std::nullopt, band.range()};
}

// Only a row with a density can be out of range; the other kinds keep their status under any band.
// With a band from 1.2 to 1.5, a shown value of 1.6 gives OutOfRange.
RowStatus StatusIn(RowKind kind, double shown, const Band &band)
{
    switch (kind) {
    case RowKind::Ok: {
        const std::optional<density::DensityRange> range = band.range();
        return range && !range->holds(shown) ? RowStatus::OutOfRange : RowStatus::Ok;
    }
    case RowKind::NoResult:
        return RowStatus::NoResult;
    case RowKind::Overflow:
        return RowStatus::Overflow;
    case RowKind::Invalid:
        break;
    }
    return RowStatus::Invalid;
}

LotReading::LotReading(HeaderHandler onHeader, RowHandler onRow)
    : m_onHeader(std::move(onHeader)), m_onRow(std::move(onRow)),
      m_header([this](const std::vector<std::string_view> &cells) { header(cells); }),
      m_lot(
          CommandOptions({}), [](std::string_view) {},
          [this](const density::LotRow &row) { this->row(row); })
{
}

void LotReading::feed(std::string_view bytes)
{
    // The header is read apart, before the lot hands on any row under it. A
    // fault in it is the lot's to report, with its row.
    if (!m_hasHeader && !m_headerFailed) {
        try {
            m_header.feed(bytes);
        } catch (const density::CsvInputError &) {
            m_headerFailed = true;
        }
    }
    m_lot.feed(bytes);
}

void LotReading::finish()
{
    if (!m_hasHeader && !m_headerFailed) {
        try {
            m_header.finish();
        } catch (const density::CsvInputError &) {
            m_headerFailed = true;
        }
    }
    m_lot.finish();
}

void LotReading::header(const std::vector<std::string_view> &cells)
{
    // Rows with nothing but empty cells are passed over, so the first row with some text becomes
    // the header. The m_hasHeader test is needed because the chunk that completes the header can
    // hold further rows.
    if (m_hasHeader ||
        std::ranges::all_of(cells, [](std::string_view cell) { return cell.empty(); }))
        return;
    m_hasHeader = true;
    m_width = cells.size();
    m_onHeader(cells);
}

void LotReading::row(const density::LotRow &row)
{
    RowResult result;
    result.number = row.number;
    // Fits the row to the header's width: under four columns, a row of two cells gets two empty
    // ones, and a row of six loses its last two. The buffer is reused for the next row, so a
    // handler must copy the text it wants to keep.
    m_cells.assign(m_width, std::string_view{});
    std::copy_n(row.cells.begin(), std::min(row.cells.size(), m_width), m_cells.begin());
    result.cells = m_cells;
    result.kind = KindOf(row.status);
    if (result.kind == RowKind::Ok) {
        result.shown = row.shownValue;
        result.density = row.densityValue;
    } else {
        result.reason = row.statusText;
    }
    m_onRow(result);
}

// Returns an empty string on success and a message on failure. Bytes reach out while the file is
// still being read, so the caller has to discard them when a message comes back.
QString WriteCommandOutput(const QString &path, const Band &band,
                           const std::function<bool(std::string_view)> &out,
                           const QByteArray &expectedSha256)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    bool written = true;
    // After the first refusal out is not called again, and written stays false.
    density::DensityLot lot(CommandOptions(band),
                            [&](std::string_view bytes) { written = written && out(bytes); });
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray chunk;
    try {
        while (!file.atEnd()) {
            chunk = file.read(ReadChunk);
            if (chunk.isEmpty() && file.error() != QFileDevice::NoError)
                return file.errorString();
            hash.addData(chunk);
            lot.feed(std::string_view(chunk.constData(), std::size_t(chunk.size())));
            if (!written)
                return QStringLiteral("the file could not be written");
        }
        lot.finish();
    } catch (const density::LotError &error) {
        return QString::fromStdString(error.what());
    } catch (const std::bad_alloc &) {
        return QStringLiteral("a row does not fit in memory");
    }
    // Asked again because finish can hand on bytes after the last test in the loop.
    if (!written)
        return QStringLiteral("the file could not be written");
    // The digest is complete only after the last chunk. It is compared as raw bytes, not as
    // hexadecimal text, and an empty expected value skips the comparison.
    if (!expectedSha256.isEmpty() && hash.result() != expectedSha256)
        return QStringLiteral("the lot file has changed since it was loaded; load it again");
    return {};
}

std::string SummaryText(const density::LotSummary &summary, bool withBand)
{
    return density::FormatSummary(summary, CurrentSeparators(), withBand);
}

} // namespace varlo::lotview
