#include "ui/LotReading.h"

#include "ui/FieldSeparators.h"

#include <QCryptographicHash>
#include <QFile>
#include <QLocale>

#include <algorithm>
#include <new>

namespace varlo::lotview
{

namespace
{

using density::RowStatus;

constexpr qint64 ReadChunk = 256 * 1024;

std::string_view Trimmed(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// A cell's bytes as field text, one unit a byte, as the command hands them on.
void WidenInto(FieldText &out, std::string_view bytes)
{
    out.assign(bytes.begin(), bytes.end());
    for (char16_t &c : out)
        c = static_cast<unsigned char>(c);
}

// The separators varlo-density reads a file with when given none.
Separators FileSeparators()
{
    const QLocale locale = QLocale::system();
    return Separators::fromLocaleSymbols(locale.decimalPoint().toStdU16String(),
                                         locale.groupSeparator().toStdU16String());
}

} // namespace

std::optional<density::DensityRange> Band::range() const
{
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
    return density::LotOptions{FileSeparators(), std::nullopt, band.range()};
}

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
    : m_onHeader(std::move(onHeader)), m_onRow(std::move(onRow)), m_options(CommandOptions({})),
      m_reader([this](const std::vector<std::string_view> &cells) { record(cells); },
               m_options.delimiter),
      m_evaluator(m_options.separators)
{
}

void LotReading::feed(std::string_view bytes)
{
    m_reader.feed(bytes);
}

void LotReading::finish()
{
    m_reader.finish();
}

void LotReading::record(const std::vector<std::string_view> &cells)
{
    // Blank lines are skipped and not counted, as the command does.
    if (std::ranges::all_of(cells, [](std::string_view cell) { return cell.empty(); }))
        return;
    if (m_columns) {
        row(cells);
        return;
    }
    m_columns.emplace(cells);
    m_onHeader(cells);
}

void LotReading::row(const std::vector<std::string_view> &cells)
{
    const density::LotColumns &columns = *m_columns;
    RowResult result;
    result.number = ++m_rows;
    const auto cellAt = [&cells](std::size_t column) {
        return column < cells.size() ? cells[column] : std::string_view{};
    };
    m_cells.assign(columns.width(), std::string_view{});
    std::copy_n(cells.begin(), std::min(cells.size(), columns.width()), m_cells.begin());
    result.cells = m_cells;

    const auto invalid = [&](std::size_t column) {
        result.kind = RowKind::Invalid;
        result.reason =
            density::StatusText(RowStatus::Invalid, columns.name(column), Trimmed(cellAt(column)));
    };
    if (const std::optional<density::Shape> shape = columns.shapeOf(cells)) {
        const std::span<const std::size_t> valueColumns = columns.columnsOf(*shape);
        std::array<FieldTextView, 6> values;
        for (std::size_t i = 0; i < valueColumns.size(); ++i) {
            WidenInto(m_values[i], Trimmed(cellAt(valueColumns[i])));
            values[i] = m_values[i];
        }
        const density::PackageResult package =
            m_evaluator.evaluate(*shape, std::span(values.data(), valueColumns.size()));
        switch (package.status) {
        case density::PackageStatus::Ok:
            result.kind = RowKind::Ok;
            result.shown = density::ShownValue(package.density, m_options.separators);
            result.density = package.densityValue;
            break;
        case density::PackageStatus::NoRoomForYarn:
        case density::PackageStatus::NoYarnWeight:
            result.kind = RowKind::NoResult;
            result.reason = density::StatusText(RowStatus::NoResult);
            break;
        case density::PackageStatus::Overflow:
            result.kind = RowKind::Overflow;
            result.reason = density::StatusText(RowStatus::Overflow);
            break;
        case density::PackageStatus::Invalid:
            invalid(valueColumns[package.invalidValue]);
            break;
        }
    } else {
        invalid(*columns.shapeColumn());
    }
    m_onRow(result);
}

QString WriteCommandOutput(const QString &path, const Band &band,
                           const std::function<bool(std::string_view)> &out,
                           const QByteArray &expectedSha256)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    bool written = true;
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
    } catch (const density::LotHeaderError &error) {
        return QString::fromStdString(error.what());
    } catch (const std::bad_alloc &) {
        return QStringLiteral("a row does not fit in memory");
    }
    if (!written)
        return QStringLiteral("the file could not be written");
    if (!expectedSha256.isEmpty() && hash.result() != expectedSha256)
        return QStringLiteral("the lot file has changed since it was loaded; load it again");
    return {};
}

std::string SummaryText(const density::LotSummary &summary, bool withBand)
{
    return density::FormatSummary(summary, CurrentSeparators(), withBand);
}

} // namespace varlo::lotview
