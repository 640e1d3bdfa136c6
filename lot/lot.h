#pragma once

#include "calc/field_values.h"
#include "lot/background.h"
#include "lot/csv_reader.h"
#include "lot/csv_writer.h"
#include "lot/package_values.h"
#include "lot/summary.h"
#include "lot/text_encoding.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A lot: packages of one or both shapes in CSV, one row each under a header
// that names the columns. Reading a lot checks every row and gives each its
// density and status, written back as CSV and, for a window, handed on row by
// row, with a summary at the end. The rules are those of varlo-density(1).

namespace varlo::lot
{

// A column a calculation needs under the name a file's header gives it, as
// `--column package_diameter=Wickeldurchmesser` says.
struct ColumnName {
    std::string column; // a name of ValueNames() or "shape"
    std::string header;

    bool operator==(const ColumnName &) const = default;
};

// The names of the columns a lot may need: "shape" and every shape's values.
std::vector<std::string_view> NeededColumns();

// "NEEDED=HEADER", NEEDED one of NeededColumns() in any case and HEADER not
// empty (spaces around either dropped); empty otherwise.
std::optional<ColumnName> ColumnNameFrom(std::string_view text);

struct LotOptions {
    // The file's number format: "," decimals in a ";"-delimited file, "." in a
    // ","-delimited one, and for any other delimiter what the values show
    // (DecimalSeparatorShownBy), "." when they leave it open. Given, it wins.
    // The thousands separator is always the other of "." and ",".
    std::optional<Separators> separators;
    std::optional<char> delimiter; // detected from the header when empty
    std::optional<DensityRange> range;
    // Header names that stand for the columns a calculation needs; a column
    // named here is looked for under this name only.
    std::vector<ColumnName> columnNames{};
};

// Input a lot cannot be read from; the message names the row where that shows.
// Everything before that row has been handed on.
class LotError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A header this command cannot work with; nothing has been handed on then.
class LotHeaderError : public LotError
{
public:
    using LotError::LotError;
};

// Rows count from 1 for the first row below the header, blank lines left out:
// the number of the row read after `index` others.
constexpr std::uint64_t RowNumber(std::uint64_t index)
{
    return index + 1;
}

// How much of a lot's file is read and fed at a time: large enough that a
// chunk's costs vanish beside its rows, small enough to stay in the cache.
inline constexpr std::size_t ReadChunkBytes = 256 * 1024;

// Whether a header cell names the column `name`: ASCII letters in either
// case, blanks around it ignored.
bool IsColumnNamed(std::string_view cell, std::string_view name);
// Whether a header cell names a column a density is computed from: the shape
// column or a value of either shape, whether or not the header has the rest.
bool IsInputColumn(std::string_view cell);

// Where the columns a calculation needs stand in the header.
class LotColumns
{
public:
    // Throws LotHeaderError for a missing or repeated column, or for columns
    // of both shapes without a shape column to choose between them. A header
    // cell that is not UTF-8 matches a name of `names` by its Windows-1252.
    explicit LotColumns(const std::vector<std::string_view> &header,
                        std::span<const ColumnName> names = {});

    std::size_t width() const { return m_width; }
    // The row's shape, or empty when its shape cell names none this header
    // has all columns of.
    std::optional<Shape> shapeOf(std::span<const std::string_view> row) const;
    std::optional<std::size_t> shapeColumn() const { return m_shape; }
    // The column of each value of `shape`, in ValueNames order.
    std::span<const std::size_t> columnsOf(Shape shape) const;
    const std::string &name(std::size_t column) const { return m_names[column]; }
    // The header's cells, as read.
    const std::vector<std::string> &names() const { return m_names; }
    // The columns whose name is `name`, as the value columns are found:
    // spaces around it and the case of ASCII letters do not count.
    std::vector<std::size_t> named(std::string_view name) const;

private:
    std::size_t m_width = 0;
    std::vector<std::string> m_names;
    std::optional<std::size_t> m_shape;
    std::optional<Shape> m_onlyShape; // without a shape column
    std::array<std::size_t, 4> m_cylindrical{};
    std::array<std::size_t, 6> m_conical{};
    bool m_hasCylindrical = false;
    bool m_hasConical = false;
};

// The status column's text: ok, no result with its reason as `text`, overflow,
// out of range, or invalid with the column and its text.
std::string StatusText(RowStatus status, std::string_view column = {}, std::string_view text = {});

// One row of a lot as it has been checked.
struct LotRow {
    std::uint64_t number = 0;                // 1 for the first row below the header
    std::span<const std::string_view> cells; // as read, spaces around them dropped
    RowStatus status = RowStatus::Invalid;
    std::string_view statusText; // the status column's text
    std::string_view density;    // the density column's text; empty without one
    double densityValue = 0.0;   // the density as calculated, before it is shown
    double shownValue = 0.0;     // the number `density` stands for
};

// Reads a lot as CSV chunk by chunk and writes each row as it is read: every
// cell unchanged, then the density and the status. A row with more or fewer
// cells than the header is invalid and not calculated; it is written filled up
// to the header's width, its surplus cells behind the status. Rows made only
// of empty cells, and empty lines, are skipped and counted as blank lines.
class DensityLot
{
public:
    using Output = std::function<void(std::string_view)>;
    using RowHandler = std::function<void(const LotRow &)>;
    using HeaderHandler = std::function<void(const LotColumns &)>;

    // `output`, if given, receives the CSV text in pieces; `onRow`, if given,
    // each row. Both are called on the thread that feeds the lot, in the rows'
    // order, but a large lot's rows in batches of some thousands, while the
    // next batch is checked on a second thread; finish() hands on the rest.
    // Without an `output` no CSV text is made at all: a reader that only wants
    // the rows is spared the writing.
    DensityLot(LotOptions options, Output output, RowHandler onRow = {});

    // Throw LotHeaderError at the header, LotError for input that cannot be
    // read further (an unterminated quote, an overlong cell).
    void feed(std::string_view bytes);
    void finish();
    // Called with the header's columns once they are known, before any row is
    // handed on or written; a LotHeaderError it throws stops the reading.
    void onHeader(HeaderHandler handler) { m_onHeader = std::move(handler); }
    const LotSummary &summary() const { return m_summary; }
    // Whether a header row has been read.
    bool hasHeader() const { return m_columns.has_value(); }
    // The file's separators and delimiter, known once the first rows are read
    // (at the latest after finish()).
    std::optional<Separators> separators() const;
    char delimiter() const { return m_reader.delimiter(); }
    bool crlf() const { return m_reader.crlf(); }

private:
    // What checking a row gives, before it is written.
    struct Outcome {
        RowStatus status = RowStatus::Invalid;
        std::string statusText;
        bool quotesWindows1252 = false; // the status quotes text that is not UTF-8
        std::string density;
        double densityValue = 0.0;
        double shownValue = 0.0;
    };
    // Rows read but not yet written: checked as a whole, on the second core
    // while the next batch is read, and then written in their order.
    struct Batch {
        std::string bytes; // the cells one after another, or a row's verbatim line
        std::vector<std::size_t> cellBegins; // where each cell stands in `bytes`
        std::vector<std::size_t> cellEnds;
        std::vector<std::size_t> rowEnds; // where each row ends in `cellEnds`
        // Where a row's verbatim line stands in `bytes`; empty when it has none.
        std::vector<std::pair<std::size_t, std::size_t>> lines;
        std::vector<Outcome> outcomes;
        std::size_t rows() const { return rowEnds.size(); }
        void clear();
        void cells(std::size_t row, std::vector<std::string_view> &out) const;
    };

    void record(const std::vector<std::string_view> &cells);
    void header(const std::vector<std::string_view> &cells);
    void hold(const std::vector<std::string_view> &cells);
    void decideSeparators(const Separators &separators);
    void add(std::span<const std::string_view> cells, std::string_view verbatimLine = {});
    void submit();
    void writeOldest();
    void drain();
    void check(Batch &batch, PackageEvaluator &evaluator) const;
    void check(std::span<const std::string_view> cells, PackageEvaluator &evaluator,
               Outcome &outcome) const;
    void write(Batch &batch);
    void flush(bool always);
    [[noreturn]] void rethrowWithRow(const CsvInputError &error);

    LotOptions m_options;
    Output m_output;
    RowHandler m_onRow;
    HeaderHandler m_onHeader;
    CsvReader m_reader;
    std::optional<CsvWriter> m_writer;
    std::optional<LotColumns> m_columns;
    std::optional<PackageEvaluator> m_evaluator;
    std::optional<PackageEvaluator> m_backgroundEvaluator;
    LotSummary m_summary;
    std::uint64_t m_rowsRead = 0;
    std::string m_buffer;
    // Rows held while the values have not yet shown the decimal separator.
    std::vector<std::vector<std::string>> m_held;
    std::size_t m_heldBytes = 0;
    // Batches in turn: one filled as rows are read, the others checked in the
    // background or waiting to be written, oldest first.
    static constexpr std::size_t Batches = 4;
    std::array<Batch, Batches> m_batches;
    std::size_t m_filling = 0;
    std::size_t m_oldest = 0; // the oldest batch not yet written
    // For each batch not yet written, oldest first: whether the background
    // checks it (or this thread already has).
    std::deque<bool> m_waiting;
    Background m_background;
    std::vector<std::string_view> m_cells; // reused from row to row
};

} // namespace varlo::lot
