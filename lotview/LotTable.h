#pragma once

#include "lotview/Exclusions.h"
#include "lotview/LotReading.h"
#include "lotview/LotSource.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace varlo::lotview
{

// A loaded lot, kept compact so that a million rows fit in a few tens of
// megabytes: each row's cells and reason as length-prefixed bytes in one
// store, and per row only its place there and its numbers.
class LotTable
{
public:
    // 24 bytes: the place in the store shares its word with the kind.
    struct Row {
        std::uint64_t offset : 56 = 0;
        RowKind kind : 8 = RowKind::Invalid;
        double shown = 0.0;
        double density = 0.0;
    };

    void setHeader(std::span<const std::string> names);
    // Makes room up front; the store only ever takes pages it writes to.
    void reserveBytes(std::size_t bytes);
    // Likewise for the rows and their densities, so a million of them are
    // never copied to grow.
    void reserveRows(std::size_t rows);
    void append(const RowResult &row);

    const std::vector<QString> &columnNames() const { return m_columns; }
    std::size_t columnCount() const { return m_columns.size(); }
    std::size_t rowCount() const { return m_rows.size(); }
    const Row &row(std::size_t index) const { return m_rows[index]; }
    // Row numbers count from 1 in file order, as the command's summary does.
    static std::uint64_t number(std::size_t index) { return lot::RowNumber(index); }
    std::string_view cell(std::size_t index, std::size_t column) const;
    std::string_view reason(std::size_t index) const;
    // Whether a column is one of the values a density is computed from.
    bool isInput(std::size_t column) const;

    // The statistics varlo-density gives for this lot in `band`, the rows
    // excluded left out.
    lot::LotSummary summary(const Band &band) const;

    // The rows the user left out of the statistics; shared by everything
    // that shows this lot, so that every figure leaves out the same rows.
    const std::shared_ptr<RowExclusions> exclusions = std::make_shared<RowExclusions>();
    // Whether row `index` has a density that the statistics take: the one
    // rule every figure of the window follows.
    bool counted(std::size_t index) const
    {
        return m_rows[index].kind == RowKind::Ok && !exclusions->contains(index);
    }
    // densityTenths() without the rows excluded: those themselves when none
    // is, otherwise put into `storage`.
    std::span<const double> countedTenths(std::vector<double> &storage) const;

    // Where the lot was read from; `path` is its file's, empty for pasted
    // text, and `fileName` the source's name as a title shows it.
    LotSource source;
    QString path;
    QString fileName;
    // The FingerprintHash of the bytes the lot was read from.
    QByteArray fingerprint;
    // The shown densities of the rows that have one, in file order and in
    // tenths (lot::Tenths()): what the histogram counts.
    const std::vector<double> &densityTenths() const { return m_densityTenths; }
    std::uint64_t blankLines = 0;
    // The separators the file's values were read with, once one was read:
    // the table sorts numbers in other columns by them too.
    std::optional<Separators> separators;
    // What the reading noted about the text, which the summary repeats.
    lot::TextEncoding encoding = lot::TextEncoding::Utf8;
    std::uint64_t firstWindows1252Row = 0;
    void takeNotes(const lot::LotSummary &reading);
    // Why the reading stopped before the file's end, empty when it read the
    // whole file: the rows after that point were neither read nor checked.
    QString stoppedBy;

private:
    std::string_view field(std::uint64_t &offset) const;

    std::vector<QString> m_columns;
    std::vector<bool> m_inputs;
    std::vector<Row> m_rows;
    std::vector<double> m_densityTenths;
    // Each row's cells and reason, length-prefixed, one row after another:
    // m_size bytes of m_capacity.
    std::unique_ptr<char[]> m_store;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

} // namespace varlo::lotview
