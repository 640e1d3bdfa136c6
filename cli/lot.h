#pragma once

#include "calc/field_values.h"
#include "cli/csv_reader.h"
#include "cli/csv_writer.h"
#include "cli/package_values.h"

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace varlo::density
{

// Densities counted as in range, compared as the result field shows them;
// both bounds belong to the range.
struct DensityRange {
    double low = -std::numeric_limits<double>::infinity();
    double high = std::numeric_limits<double>::infinity();

    bool holds(double shown) const { return shown >= low && shown <= high; }
};

struct LotOptions {
    Separators separators;
    std::optional<char> delimiter; // detected from the header when empty
    std::optional<DensityRange> range;
};

// A header this command cannot work with; nothing has been written then.
class LotHeaderError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

enum class RowStatus { Ok, NoResult, Invalid, Overflow, OutOfRange };

// The counts of a lot, and the statistics of its ok rows (with a range, those
// inside it).
struct LotSummary {
    std::uint64_t rows = 0;
    std::uint64_t ok = 0;
    std::uint64_t noResult = 0;
    std::uint64_t invalid = 0;
    std::uint64_t overflow = 0;
    std::uint64_t outOfRange = 0;

    std::uint64_t densities = 0;
    double mean = 0.0;
    double squaredDeviations = 0.0; // Welford's running sum
    double minimum = 0.0;
    double maximum = 0.0;
    std::uint64_t minimumRow = 0;
    std::uint64_t maximumRow = 0;

    void add(RowStatus status, double density, std::uint64_t row);
    // The sample standard deviation; 0 below two densities.
    double standardDeviation() const;
    bool allOk() const { return ok == rows; }
};

// The summary as lines of text, numbers with one decimal in `separators`.
std::string FormatSummary(const LotSummary &summary, const Separators &separators, bool withRange);

// Where the columns a calculation needs stand in the header.
class LotColumns
{
public:
    // Throws LotHeaderError for a missing or repeated column, or for columns
    // of both shapes without a shape column to choose between them.
    explicit LotColumns(const std::vector<std::string_view> &header);

    std::size_t width() const { return m_width; }
    // The row's shape, or empty when its shape cell names none this header
    // has all columns of.
    std::optional<Shape> shapeOf(const std::vector<std::string_view> &row) const;
    std::optional<std::size_t> shapeColumn() const { return m_shape; }
    // The column of each value of `shape`, in ValueNames order.
    std::span<const std::size_t> columnsOf(Shape shape) const;
    const std::string &name(std::size_t column) const { return m_names[column]; }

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

// The status column's text: ok, no result, overflow, out of range, or invalid
// with the column and its text.
std::string StatusText(RowStatus status, std::string_view column = {}, std::string_view text = {});

// Reads a lot as CSV chunk by chunk and writes each row as it is read: every
// cell unchanged, then the density and the status. Rows shorter than the
// header are filled with empty cells so the two new columns stay in place;
// rows made only of empty cells are blank lines and skipped.
class DensityLot
{
public:
    using Output = std::function<void(std::string_view)>;

    DensityLot(LotOptions options, Output output);

    // Throws LotHeaderError at the header.
    void feed(std::string_view bytes);
    void finish();
    const LotSummary &summary() const { return m_summary; }
    // Whether a header row has been read.
    bool hasHeader() const { return m_columns.has_value(); }

private:
    void record(const std::vector<std::string_view> &cells);
    void header(const std::vector<std::string_view> &cells);
    void row(const std::vector<std::string_view> &cells);
    void flush(bool always);

    LotOptions m_options;
    Output m_output;
    CsvReader m_reader;
    std::optional<CsvWriter> m_writer;
    std::optional<LotColumns> m_columns;
    LotSummary m_summary;
    std::string m_buffer;
    std::array<FieldText, 6> m_values;
    PackageEvaluator m_evaluator;
};

} // namespace varlo::density
