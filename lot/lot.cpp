/*
 * Turns CSV bytes into checked rows. The reader calls record() for each record: the first that is
 * not blank becomes the header, and later ones are held until the decimal separator is settled or
 * packed straight into one of a ring of batches. A full batch is checked on the background thread
 * or the feeding one, then written in reading order, which is when the summary, the output and the
 * row handler get its rows. finish() must follow the last feed(), because it settles a separator
 * still open, empties the ring and flushes the output.
 */
#include "lot/lot.h"

#include "lot/csv_text.h"
#include "lot/number_text.h"
#include "lot/text_encoding.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace varlo::lot
{

namespace
{

constexpr std::string_view ReplacementCharacter = "\xEF\xBF\xBD";
// How much output is gathered before it is handed on.
constexpr std::size_t OutputChunk = 256 * 1024;
// How many rows, or bytes of them, may wait for their values to show the
// file's decimal separator before "." is taken.
constexpr std::size_t MaxHeldRows = 1000;
// Counts the bytes of the cells alone and is compared after a row is held, so the last row may
// carry the total past it.
constexpr std::size_t MaxHeldBytes = 1 << 20;
// Rows are checked and written in batches of this many rows or bytes.
constexpr std::size_t BatchRows = 4096;
// Whichever of the two limits is reached first submits the batch. The row that reaches it is
// already inside, so a batch can be larger than this by part of a row.
constexpr std::size_t BatchBytes = 256 * 1024;
// A status quotes at most this many characters of a refused text.
constexpr std::size_t QuotedCharacters = 40;

// Folds A to Z alone, whatever the locale. The bytes of other letters are compared as they are, so
// an umlaut in upper case does not match its lower case.
bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return std::ranges::equal(a, b, {}, lower, lower);
}

// A cell's text fit to quote in a status: well-formed UTF-8 without control
// characters, and short. A byte that is no part of UTF-8 is shown as
// Windows-1252 reads it, the legacy encoding a spreadsheet's export is most
// likely in.
std::string Printable(std::string_view text)
{
    std::string result;
    std::size_t characters = 0;
    while (!text.empty()) {
        // Tested while text is still left, so exactly 40 characters are quoted whole, and 41
        // become 40 and the ellipsis.
        if (characters == QuotedCharacters) {
            result += "\xE2\x80\xA6"; // an ellipsis
            break;
        }
        const std::size_t length = Utf8SequenceLength(text);
        const auto first = static_cast<unsigned char>(text.front());
        // Comes before the test of the length, because a control character is well-formed UTF-8 of
        // one byte and would otherwise be copied into the status, line breaks included.
        if (first < 0x20 || first == 0x7F)
            result += ReplacementCharacter;
        else if (length == 0)
            AppendWindows1252(result, first);
        else
            result += text.substr(0, length);
        // A byte that starts no UTF-8 sequence has length 0; it is still taken off as one byte, or
        // the loop would never end.
        text.remove_prefix(std::max<std::size_t>(length, 1));
        ++characters;
    }
    return result;
}

constexpr std::string_view ShapeColumn = "shape";

// Expects trimmed text and the whole word; an empty cell or an abbreviation names no shape.
std::optional<Shape> ShapeNamed(std::string_view text)
{
    if (EqualIgnoringAsciiCase(text, "cylindrical"))
        return Shape::Cylindrical;
    if (EqualIgnoringAsciiCase(text, "conical"))
        return Shape::Conical;
    return std::nullopt;
}

std::string_view ShapeName(Shape shape)
{
    return shape == Shape::Cylindrical ? "cylindrical" : "conical";
}

// Appended piece by piece: GCC 12 at -O3 misreads "'" + std::string(...) as an
// overlapping copy (-Wrestrict).
std::string Quoted(std::string_view name)
{
    std::string quoted;
    quoted.reserve(name.size() + 2);
    quoted.append(1, '\'').append(name).append(1, '\'');
    return quoted;
}

} // namespace

// "shape" comes first, then the cylindrical values, then those conical ones not listed yet, so a
// name both shapes use appears once.
std::vector<std::string_view> NeededColumns()
{
    std::vector<std::string_view> names{ShapeColumn};
    for (const Shape shape : {Shape::Cylindrical, Shape::Conical}) {
        for (const std::string_view name : ValueNames(shape)) {
            if (std::ranges::find(names, name) == names.end())
                names.push_back(name);
        }
    }
    return names;
}

std::optional<ColumnName> ColumnNameFrom(std::string_view text)
{
    // The first "=" splits, so a header may itself contain one: "shape=a=b" looks for the header
    // "a=b".
    const std::size_t equals = text.find('=');
    if (equals == text.npos)
        return std::nullopt;
    const std::string_view column = Trimmed(text.substr(0, equals));
    const std::string_view header = Trimmed(text.substr(equals + 1));
    if (header.empty())
        return std::nullopt;
    for (const std::string_view needed : NeededColumns()) {
        // Returns the needed name in its own spelling rather than the caller's, because LotColumns
        // compares it exactly.
        if (EqualIgnoringAsciiCase(column, needed))
            return ColumnName{std::string(needed), std::string(header)};
    }
    return std::nullopt;
}

// Trims the cell but not `name`, which the caller has to pass without blanks around it.
bool IsColumnNamed(std::string_view cell, std::string_view name)
{
    return EqualIgnoringAsciiCase(Trimmed(cell), name);
}

// Goes by the built-in names alone; a header that a ColumnName puts in place of one is not
// recognised here.
bool IsInputColumn(std::string_view cell)
{
    if (IsColumnNamed(cell, ShapeColumn))
        return true;
    for (const Shape shape : {Shape::Cylindrical, Shape::Conical}) {
        if (std::ranges::any_of(ValueNames(shape), [cell](std::string_view name) {
                return IsColumnNamed(cell, name);
            }))
            return true;
    }
    return false;
}

LotColumns::LotColumns(const std::vector<std::string_view> &header,
                       std::span<const ColumnName> names)
    : m_width(header.size())
{
    m_names.reserve(header.size());
    for (const std::string_view cell : header)
        m_names.emplace_back(cell);
    // The header as UTF-8, so that a name given in UTF-8 finds a cell of a
    // legacy file.
    std::vector<std::string> readable;
    for (const std::string_view cell : header)
        readable.push_back(Utf8OrWindows1252(Trimmed(cell)));
    // The name a needed column goes by in this header.
    const auto nameOf = [names](std::string_view needed) -> std::string_view {
        // The first entry for a needed column wins if `names` lists it twice.
        for (const ColumnName &name : names) {
            if (name.column == needed)
                return name.header;
        }
        return needed;
    };
    const auto find = [&](std::string_view needed) -> std::optional<std::size_t> {
        const std::string_view name = nameOf(needed);
        std::optional<std::size_t> found;
        // Goes on to the end after a match, since a second one must be refused: the cells "Shape"
        // and " shape " count as the same column.
        for (std::size_t i = 0; i < header.size(); ++i) {
            if (!IsColumnNamed(readable[i], name))
                continue;
            if (found)
                throw LotHeaderError("column " + Quoted(name) + " appears more than once");
            found = i;
        }
        return found;
    };
    // A needed column the header lacks, as a message names it.
    const auto missingName = [&nameOf](std::string_view needed) {
        const std::string_view name = nameOf(needed);
        if (name == needed)
            return Quoted(needed);
        return Quoted(name) + " (for " + Quoted(needed) + ")";
    };
    // Fills `columns` for `shape`; the names it lacks otherwise.
    const auto locate = [&find, &missingName](Shape shape, std::span<std::size_t> columns) {
        std::vector<std::string> missing;
        const std::span<const std::string_view> needed = ValueNames(shape);
        for (std::size_t i = 0; i < needed.size(); ++i) {
            if (const std::optional<std::size_t> column = find(needed[i]))
                columns[i] = *column;
            else
                missing.push_back(missingName(needed[i]));
        }
        return missing;
    };
    m_shape = find(ShapeColumn);
    // Both shapes are searched before either is judged, so a repeated column throws even if it
    // belongs to a shape the header does not have in full.
    const std::vector<std::string> missingCylindrical = locate(Shape::Cylindrical, m_cylindrical);
    const std::vector<std::string> missingConical = locate(Shape::Conical, m_conical);
    m_hasCylindrical = missingCylindrical.empty();
    m_hasConical = missingConical.empty();
    if (!m_hasCylindrical && !m_hasConical) {
        // Name what the closer shape lacks; a header of neither is taken as
        // cylindrical, the simpler file.
        const bool conical = missingConical.size() < missingCylindrical.size();
        // With two columns missing for cylindrical and one for conical, the message names the one
        // for conical; equal numbers go to cylindrical.
        const std::vector<std::string> &missing = conical ? missingConical : missingCylindrical;
        std::string list;
        for (const std::string &name : missing)
            list += (list.empty() ? "" : ", ") + name;
        throw LotHeaderError(
            std::string(missing.size() == 1 ? "missing column " : "missing columns ") + list +
            " for a " + std::string(ShapeName(conical ? Shape::Conical : Shape::Cylindrical)) +
            " package");
    }
    // With a shape column one complete shape is enough, and rows naming the other are invalid.
    // Without one, exactly one shape must be complete, and m_onlyShape then holds for each row.
    if (!m_shape) {
        if (m_hasCylindrical && m_hasConical) {
            throw LotHeaderError("columns of both shapes and no 'shape' column to choose "
                                 "between them");
        }
        m_onlyShape = m_hasCylindrical ? Shape::Cylindrical : Shape::Conical;
    }
}

// Repeated names are no error here: the matches come back in header order, and no match gives an
// empty vector.
std::vector<std::size_t> LotColumns::named(std::string_view name) const
{
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < m_names.size(); ++i) {
        if (IsColumnNamed(m_names[i], Trimmed(name)))
            found.push_back(i);
    }
    return found;
}

std::optional<Shape> LotColumns::shapeOf(std::span<const std::string_view> row) const
{
    if (!m_shape)
        return m_onlyShape;
    // hold() asks for the shape before it compares the row's width, so the row may end before its
    // shape cell; that counts as an empty cell.
    const std::string_view cell = *m_shape < row.size() ? Trimmed(row[*m_shape]) : "";
    const std::optional<Shape> shape = ShapeNamed(cell);
    // A known shape whose columns the header lacks is refused too, which keeps callers from using
    // the unfilled places of columnsOf().
    if (!shape || (*shape == Shape::Cylindrical ? !m_hasCylindrical : !m_hasConical))
        return std::nullopt;
    return shape;
}

// Call it for a shape that shapeOf() returned. The span has four places for cylindrical and six
// for conical, and points into this object.
std::span<const std::size_t> LotColumns::columnsOf(Shape shape) const
{
    if (shape == Shape::Cylindrical)
        return m_cylindrical;
    return m_conical;
}

// `column` is used for an invalid cell alone, and `text` for that and for the reason of a missing
// result. Both parts of an invalid status are made printable and cut: a shape cell "round" gives
// "invalid: shape 'round'".
std::string StatusText(RowStatus status, std::string_view column, std::string_view text)
{
    switch (status) {
    case RowStatus::Ok:
        return "ok";
    case RowStatus::NoResult:
        return text.empty() ? "no result" : "no result: " + std::string(text);
    case RowStatus::Overflow:
        return "overflow";
    case RowStatus::OutOfRange:
        return "out of range";
    case RowStatus::Invalid:
        break;
    }
    return "invalid: " + Printable(Trimmed(column)) + " '" + Printable(text) + "'";
}

// The outcomes stay, so that their strings can be reused by the next rows; check() resets each
// before use. `outcomes` can thus be longer than rows(), which is the count to loop by.
void DensityLot::Batch::clear()
{
    bytes.clear();
    cellBegins.clear();
    cellEnds.clear();
    rowEnds.clear();
    lines.clear();
}

void DensityLot::Batch::cells(std::size_t row, std::vector<std::string_view> &out) const
{
    out.clear();
    // rowEnds counts cells across all rows: rows of three and two cells give 3 and 5, so row 1
    // takes cells 3 and 4. The views point into `bytes` and end when it grows or is cleared.
    for (std::size_t cell = row == 0 ? 0 : rowEnds[row - 1]; cell < rowEnds[row]; ++cell)
        out.emplace_back(bytes.data() + cellBegins[cell], cellEnds[cell] - cellBegins[cell]);
}

// The reader's callback keeps `this`, so the lot has to stay where it was built. `options` is
// copied rather than moved because its delimiter and range are still read afterwards.
DensityLot::DensityLot(LotOptions options, Output output, RowHandler onRow)
    : m_options(options), m_output(std::move(output)), m_onRow(std::move(onRow)),
      m_reader([this](const std::vector<std::string_view> &cells) { record(cells); },
               options.delimiter)
{
    m_summary.range = options.range;
}

std::optional<Separators> DensityLot::separators() const
{
    if (m_evaluator)
        return m_evaluator->separators();
    return m_options.separators;
}

void DensityLot::feed(std::string_view bytes)
{
    try {
        m_reader.feed(bytes);
    } catch (const CsvInputError &error) {
        rethrowWithRow(error);
    }
    // Less than OutputChunk stays in the buffer, so a small file's text is handed on by finish()
    // alone.
    flush(false);
}

void DensityLot::finish()
{
    try {
        m_reader.finish();
    } catch (const CsvInputError &error) {
        rethrowWithRow(error);
    }
    // No value has shown a separator, so "." is taken. This has to come before drain(), because it
    // is what moves the held rows into the batches.
    if (m_columns && !m_evaluator)
        decideSeparators({u'.', u','});
    drain();
    flush(true);
}

// m_rowsRead leaves out blank lines and includes held rows, so it agrees with the numbers write()
// gives: after three complete rows the message says row 4.
void DensityLot::rethrowWithRow(const CsvInputError &error)
{
    if (!m_columns)
        throw LotHeaderError(std::string(error.what()) + " in the header");
    // The rows before are written; the one the error arose in is not.
    const std::uint64_t row = m_rowsRead + 1;
    if (!m_evaluator)
        decideSeparators({u'.', u','});
    drain();
    flush(true);
    throw LotError(std::string(error.what()) + " in row " + std::to_string(row));
}

void DensityLot::flush(bool always)
{
    if (!m_output || m_buffer.empty() || (!always && m_buffer.size() < OutputChunk))
        return;
    m_output(m_buffer);
    m_buffer.clear();
}

void DensityLot::record(const std::vector<std::string_view> &cells)
{
    // Also true of a record without any cells. Blank lines above the header are skipped and
    // counted the same way.
    if (std::ranges::all_of(cells, [](std::string_view cell) { return cell.empty(); })) {
        ++m_summary.blankLines;
        return;
    }
    if (!m_columns) {
        header(cells);
        return;
    }
    ++m_rowsRead;
    // A held row loses its verbatim line and is later written cell by cell; once the separators
    // are settled, the line goes along to add().
    if (!m_evaluator)
        hold(cells);
    else
        add(cells, m_reader.verbatimLine());
}

void DensityLot::header(const std::vector<std::string_view> &cells)
{
    // The columns are checked, and the handler called, before any text is gathered, since both may
    // throw and nothing may have been handed on then.
    m_columns.emplace(cells, m_options.columnNames);
    m_summary.encoding = m_reader.encoding();
    if (m_onHeader)
        m_onHeader(*m_columns);
    if (m_output) {
        m_writer.emplace(m_reader.delimiter(), m_reader.crlf());
        if (m_reader.byteOrderMark())
            m_buffer += ByteOrderMark;
        if (m_reader.separatorLine()) {
            // Kept, so that the spreadsheet that wrote it reads the output too.
            m_buffer.append("sep=").append(1, m_reader.delimiter());
            m_buffer += m_reader.crlf() ? "\r\n" : "\n";
        }
        for (const std::string_view cell : cells)
            m_writer->cell(m_buffer, cell);
        // The two new columns follow the header's own directly; write() puts them in the same
        // place whatever the width of a row.
        m_writer->cell(m_buffer, "density");
        m_writer->cell(m_buffer, "status");
        m_writer->endRecord(m_buffer);
    }
    // Separators given in the options win over the delimiter. If none of the cases applies,
    // m_evaluator stays empty, which makes record() hold the rows.
    if (m_options.separators)
        decideSeparators(*m_options.separators);
    else if (m_reader.delimiter() == ';')
        decideSeparators({u',', u'.'});
    else if (m_reader.delimiter() == ',')
        decideSeparators({u'.', u','});
}

// Another delimiter leaves the decimal separator to the values: the rows wait
// until one of their value cells shows it.
void DensityLot::hold(const std::vector<std::string_view> &cells)
{
    m_held.emplace_back(cells.begin(), cells.end());
    for (const std::string_view cell : cells)
        m_heldBytes += cell.size();
    std::optional<char> shown;
    // The width must match before the value columns are looked up, or their indices could lie
    // beyond the row or under other names. A row with an unknown shape or another width is held
    // but decides nothing.
    if (const std::optional<Shape> shape = m_columns->shapeOf(cells);
        shape && cells.size() == m_columns->width()) {
        for (const std::size_t column : m_columns->columnsOf(*shape)) {
            shown = DecimalSeparatorShownBy(Trimmed(cells[column]));
            if (shown)
                break;
        }
    }
    // The deciding row is already in m_held, so decideSeparators() passes it on with the others.
    // The first value cell that shows a separator settles it for the whole file.
    if (shown)
        decideSeparators(*shown == ',' ? Separators{u',', u'.'} : Separators{u'.', u','});
    else if (m_held.size() >= MaxHeldRows || m_heldBytes >= MaxHeldBytes)
        decideSeparators({u'.', u','});
}

void DensityLot::decideSeparators(const Separators &separators)
{
    // Two evaluators, because this thread and the background may check batches at the same time.
    // The callers see to it that this runs once per lot; replacing an evaluator later could take
    // it from under a running check.
    m_evaluator.emplace(separators);
    m_backgroundEvaluator.emplace(separators);
    // Taken out of the member first, so m_held is empty afterwards. The views below point into
    // these strings, whose bytes add() copies into a batch.
    std::vector<std::vector<std::string>> held = std::exchange(m_held, {});
    m_heldBytes = 0;
    std::vector<std::string_view> views;
    for (const std::vector<std::string> &cells : held) {
        views.assign(cells.begin(), cells.end());
        add(views);
    }
}

// The separators must be settled by now, because a full batch is submitted from here and checked
// at once.
void DensityLot::add(std::span<const std::string_view> cells, std::string_view verbatimLine)
{
    Batch &batch = m_batches[m_filling];
    // A row of the header's width whose line can stand as it is is kept as
    // that line, its cells pointing into it, and written back in one piece.
    if (!verbatimLine.empty() && cells.size() == m_columns->width()) {
        const std::size_t start = batch.bytes.size();
        batch.bytes.append(verbatimLine);
        for (const std::string_view cell : cells) {
            // Kept as an offset because `bytes` may move as it grows. A cell 6 bytes into a line
            // that starts at 100 begins at 106. The cells have to be views into verbatimLine for
            // this to hold.
            const auto begin = start + static_cast<std::size_t>(cell.data() - verbatimLine.data());
            batch.cellBegins.push_back(begin);
            batch.cellEnds.push_back(begin + cell.size());
        }
        batch.lines.emplace_back(start, batch.bytes.size());
    } else {
        for (const std::string_view cell : cells) {
            batch.cellBegins.push_back(batch.bytes.size());
            batch.bytes.append(cell);
            batch.cellEnds.push_back(batch.bytes.size());
        }
        // Equal ends mark a row without a verbatim line. A real line is not empty, so its ends
        // differ, and write() tells the two apart by that.
        batch.lines.emplace_back(0, 0);
    }
    batch.rowEnds.push_back(batch.cellEnds.size());
    if (batch.rows() >= BatchRows || batch.bytes.size() >= BatchBytes)
        submit();
}

// The batch just read is checked in the background while the next ones are
// read, unless the background already has a queue: then this thread checks it
// itself, so that both cores share the checking. Batches are written in
// order as soon as they are checked; only when every batch is taken does
// reading wait.
void DensityLot::submit()
{
    Batch &batch = m_batches[m_filling];
    const bool inBackground = m_background.pending() < 2;
    // The task keeps a reference to the batch, which stays put in the fixed array. Nothing may
    // change the batch until writeOldest() has waited for it.
    if (inBackground)
        m_background.start([this, &batch] { check(batch, *m_backgroundEvaluator); });
    else
        check(batch, *m_evaluator);
    m_waiting.push_back(inBackground);
    m_filling = (m_filling + 1) % Batches;
    // With all four batches waiting, the one to be filled next is the oldest, so it has to be
    // written and cleared before add() touches it.
    if (m_waiting.size() == Batches)
        writeOldest();
    // Writes on from the front while batches are ready: those this thread checked are, the others
    // once the background is done. A later batch that is ready still waits behind an unfinished
    // one, which keeps the rows in order.
    while (!m_waiting.empty() && (!m_waiting.front() || m_background.oldestDone()))
        writeOldest();
}

void DensityLot::writeOldest()
{
    // Called even if the batch is known to be done, so that each start() is matched by one
    // waitOldest().
    if (m_waiting.front())
        m_background.waitOldest();
    m_waiting.pop_front();
    Batch &batch = m_batches[m_oldest];
    write(batch);
    batch.clear();
    m_oldest = (m_oldest + 1) % Batches;
}

// Batches already submitted go first, as the partly filled one holds the newest rows. That one is
// checked on this thread, whatever its size.
void DensityLot::drain()
{
    while (!m_waiting.empty())
        writeOldest();
    Batch &batch = m_batches[m_filling];
    if (batch.rows() > 0) {
        check(batch, *m_evaluator);
        write(batch);
        batch.clear();
    }
    // With nothing waiting the oldest batch and the one being filled are the same, and reading
    // could go on from here.
    m_oldest = m_filling;
}

void DensityLot::check(Batch &batch, PackageEvaluator &evaluator) const
{
    // Grows but never shrinks, so that outcomes from an earlier filling are reused.
    if (batch.outcomes.size() < batch.rows())
        batch.outcomes.resize(batch.rows());
    // A vector of its own rather than m_cells, which write() may be using on the feeding thread
    // while this runs in the background.
    std::vector<std::string_view> cells;
    for (std::size_t row = 0; row < batch.rows(); ++row) {
        batch.cells(row, cells);
        check(cells, evaluator, batch.outcomes[row]);
    }
}

void DensityLot::check(std::span<const std::string_view> cells, PackageEvaluator &evaluator,
                       Outcome &outcome) const
{
    const LotColumns &columns = *m_columns;
    // The outcome may still hold an earlier row's result, so each field is reset. Invalid is the
    // starting status, which the early returns below rely on.
    outcome.status = RowStatus::Invalid;
    outcome.statusText.clear();
    outcome.quotesWindows1252 = false;
    outcome.density.clear();
    outcome.densityValue = 0.0;
    outcome.shownValue = 0.0;

    if (cells.size() != columns.width()) {
        // Whatever the cells were meant to say, they no longer stand under
        // their column names.
        outcome.statusText = "invalid: row has " + std::to_string(cells.size()) +
                             " cells, the header " + std::to_string(columns.width());
        return;
    }
    const std::optional<Shape> shape = columns.shapeOf(cells);
    const auto invalid = [&](std::size_t column) {
        const std::string_view text = Trimmed(cells[column]);
        outcome.statusText = StatusText(RowStatus::Invalid, columns.name(column), text);
        // Looks at the bytes as read, because the status text has already been turned into UTF-8
        // and no longer shows it.
        outcome.quotesWindows1252 = !IsUtf8(columns.name(column)) || !IsUtf8(text);
    };
    // Without a shape column shapeOf() gives the only shape, so an empty shape means that the
    // column exists, and the width test above means that the row has its cell.
    if (!shape) {
        invalid(*columns.shapeColumn());
        return;
    }
    const std::span<const std::size_t> valueColumns = columns.columnsOf(*shape);
    // Room for the six conical values; a cylindrical row fills four, and only those are passed on.
    std::array<std::string_view, 6> values;
    for (std::size_t i = 0; i < valueColumns.size(); ++i)
        values[i] = Trimmed(cells[valueColumns[i]]);
    PackageResult result;
    // Lends the row's string to the result so that its storage can be reused; it is taken back
    // only when there is a density.
    result.density = std::move(outcome.density);
    evaluator.evaluate(*shape, std::span(values.data(), valueColumns.size()), result);
    switch (result.status) {
    case PackageStatus::Ok:
        // The range is compared with the density as shown, so the status agrees with the number
        // beside it: with an upper limit of 400, a calculated 400.04 shown as 400.0 is ok. A
        // density out of range is still reported.
        outcome.status = m_options.range && !m_options.range->holds(result.shownValue)
                             ? RowStatus::OutOfRange
                             : RowStatus::Ok;
        outcome.density = std::move(result.density);
        outcome.densityValue = result.densityValue;
        outcome.shownValue = result.shownValue;
        outcome.statusText = StatusText(outcome.status);
        return;
    case PackageStatus::NoRoomForYarn:
    case PackageStatus::NoYarnWeight:
        outcome.status = RowStatus::NoResult;
        outcome.statusText = StatusText(outcome.status, {}, NoResultReason(result.status));
        return;
    case PackageStatus::Overflow:
        outcome.status = RowStatus::Overflow;
        break;
    case PackageStatus::Invalid:
        // invalidValue counts in the order the values were passed, and valueColumns turns it into
        // a header column: 2 with columns 4, 1, 7, 3 names column 7.
        invalid(valueColumns[result.invalidValue]);
        return;
    }
    outcome.statusText = StatusText(outcome.status);
}

void DensityLot::write(Batch &batch)
{
    const std::size_t width = m_columns->width();
    for (std::size_t row = 0; row < batch.rows(); ++row) {
        batch.cells(row, m_cells);
        const Outcome &outcome = batch.outcomes[row];
        // Read before add() takes in this row, so that it numbers the row by those before it: 0
        // gives row 1.
        const std::uint64_t number = RowNumber(m_summary.rows);
        m_summary.add(outcome.status, outcome.densityValue, outcome.shownValue, number);
        // 0 stands for none yet, as rows count from 1. Batches are written in order, so the first
        // hit is the lowest row.
        if (outcome.quotesWindows1252 && m_summary.firstWindows1252Row == 0)
            m_summary.firstWindows1252Row = number;
        if (m_output) {
            const auto [lineBegin, lineEnd] = batch.lines[row];
            if (lineBegin != lineEnd) {
                m_writer->cells(
                    m_buffer, std::string_view(batch.bytes).substr(lineBegin, lineEnd - lineBegin));
            } else {
                // A short row is filled up with empty cells, and a long one stops at the header's
                // width. With a width of 5 and a row of 7, five cells come first, then density and
                // status, then the last two, so both results stay under their names.
                for (std::size_t i = 0; i < width; ++i)
                    m_writer->cell(m_buffer, i < m_cells.size() ? m_cells[i] : std::string_view{});
            }
            m_writer->cell(m_buffer, outcome.density);
            m_writer->cell(m_buffer, outcome.statusText);
            for (std::size_t i = width; i < m_cells.size(); ++i)
                m_writer->cell(m_buffer, m_cells[i]);
            m_writer->endRecord(m_buffer);
            flush(false);
        }
        if (m_onRow) {
            // The cells and texts are views into the batch and its outcome, which are reused once
            // the batch is written; a handler that keeps them has to copy them during the call.
            m_onRow(LotRow{number, m_cells, outcome.status, outcome.statusText, outcome.density,
                           outcome.densityValue, outcome.shownValue});
        }
    }
}

} // namespace varlo::lot
