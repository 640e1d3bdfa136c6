#include "lot/csv_reader.h"

#include "lot/csv_parser_state.h"
#include "lot/csv_text.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <new>
#include <utility>

namespace varlo::lot
{

namespace
{

constexpr std::string_view Utf16LEMark = "\xFF\xFE";
constexpr std::string_view Utf16BEMark = "\xFE\xFF";

// libcsv grows a cell's buffer by this much at a time; the default of 128 bytes
// would copy a long cell many times over.
constexpr std::size_t CellBlockSize = 64 * 1024;
// A record of many cells is bounded as well.
constexpr std::size_t MaxRecordBytes = 8 * CsvReader::MaxCellBytes;

// libcsv's buffer for one cell may not grow beyond the cap; the parser then
// stops with CSV_ENOMEM.
void *CappedRealloc(void *buffer, std::size_t size)
{
    if (size > CsvReader::MaxCellBytes + CellBlockSize)
        return nullptr;
    return std::realloc(buffer, size);
}

// With a tab as delimiter, only a space is blank around a cell; otherwise
// libcsv's own test (space or tab) holds, without a call per byte.
int IsSpace(unsigned char c)
{
    return IsBlank(static_cast<char>(c)) && c != '\t';
}

// Scans on from where the last chunk ended, so that a long header costs one
// pass however it arrives. Incomplete while the bytes might still continue the
// header (a CR could yet be followed by LF).
void ScanHeader(std::string_view bytes, CsvReader::HeaderScan &scan)
{
    for (std::size_t &i = scan.position; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (scan.quoted) {
            scan.quoted = c != '"';
            continue;
        }
        if (c == '"' && scan.fieldStart) {
            scan.quoted = true;
            scan.content = true;
            scan.fieldStart = false;
        } else if (c == '\n' || c == '\r') {
            if (!scan.content)
                continue;
            if (c == '\r' && i + 1 == bytes.size())
                return;
            scan.complete = true;
            scan.crlf = c == '\r' && bytes[i + 1] == '\n';
            return;
        } else if (c == ',' || c == ';' || c == '\t') {
            ++(c == ',' ? scan.commas : c == ';' ? scan.semicolons : scan.tabs);
            scan.content = true;
            scan.fieldStart = true;
        } else if (c != ' ') {
            scan.content = true;
            scan.fieldStart = false;
        }
    }
}

char DetectedDelimiter(const CsvReader::HeaderScan &scan)
{
    if (scan.tabs > scan.commas && scan.tabs > scan.semicolons)
        return '\t';
    return scan.semicolons > scan.commas ? ';' : ',';
}

} // namespace

bool CanDelimit(char c)
{
    const bool letterOrDigit =
        (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return c == '\t' || (c > ' ' && c < 0x7F && !letterOrDigit && c != '"' && c != '.');
}

CsvReader::CsvReader(RecordHandler onRecord, std::optional<char> delimiter)
    : m_onRecord(std::move(onRecord)), m_delimiter(delimiter), m_parser(new csv_parser)
{
    if (csv_init(m_parser, CSV_REPALL_NL) != 0) {
        delete m_parser;
        throw std::bad_alloc();
    }
    csv_set_blk_size(m_parser, CellBlockSize);
    csv_set_realloc_func(m_parser, CappedRealloc);
}

CsvReader::~CsvReader()
{
    csv_free(m_parser);
    delete m_parser;
}

void CsvReader::feed(std::string_view bytes)
{
    if (m_utf16) {
        m_decoded.clear();
        m_utf16->decode(bytes, m_decoded);
        feedText(m_decoded);
        return;
    }
    if (m_encodingKnown) {
        feedText(bytes);
        return;
    }
    // Decided once the first bytes show a byte-order mark or none.
    m_head.append(bytes);
    const auto couldGrowInto = [this](std::string_view mark) {
        return m_head.size() < mark.size() && mark.starts_with(m_head);
    };
    if (couldGrowInto(ByteOrderMark) || couldGrowInto(Utf16LEMark) || couldGrowInto(Utf16BEMark))
        return;
    decideEncoding();
}

void CsvReader::decideEncoding()
{
    m_encodingKnown = true;
    const std::string head = std::exchange(m_head, {});
    std::string_view text = head;
    if (text.starts_with(ByteOrderMark)) {
        m_byteOrderMark = true;
        text.remove_prefix(ByteOrderMark.size());
    } else if (text.starts_with(Utf16LEMark) || text.starts_with(Utf16BEMark)) {
        const bool bigEndian = text.starts_with(Utf16BEMark);
        m_encoding = bigEndian ? TextEncoding::Utf16BE : TextEncoding::Utf16LE;
        m_byteOrderMark = true;
        m_utf16.emplace(bigEndian);
        text.remove_prefix(Utf16LEMark.size());
        feed(text);
        return;
    }
    feedText(text);
}

void CsvReader::feedText(std::string_view bytes)
{
    if (m_started) {
        parse(bytes);
        return;
    }
    m_pending.append(bytes);
    if (!m_separatorLineChecked && !checkSeparatorLine(false))
        return;
    // A CR at the end was left unscanned; it is looked at again with what follows.
    ScanHeader(m_pending, m_scan);
    if (!m_scan.complete) {
        if (m_pending.size() > MaxRecordBytes)
            throw CsvInputError(m_scan.quoted ? "unterminated quote" : "a row longer than 8 MiB");
        return;
    }
    m_crlf = m_scan.crlf;
    if (!m_delimiter)
        m_delimiter = DetectedDelimiter(m_scan);
    start(std::exchange(m_pending, {}));
}

// Some spreadsheet exports name the delimiter in a first line of its own,
// "sep=;". False while the bytes so far leave open whether they are one.
bool CsvReader::checkSeparatorLine(bool atEnd)
{
    constexpr std::string_view Key = "sep=";
    const std::string_view text = m_pending;
    const std::size_t known = std::min(text.size(), Key.size());
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (!std::ranges::equal(text.substr(0, known), Key.substr(0, known), {}, lower)) {
        m_separatorLineChecked = true;
        return true;
    }
    // The key, the delimiter and a line end (a CR may be followed by its LF).
    const std::size_t at = Key.size();
    if (!atEnd && (text.size() <= at + 1 || (text[at + 1] == '\r' && text.size() == at + 2)))
        return false;
    m_separatorLineChecked = true;
    if (text.size() <= at || !CanDelimit(text[at]))
        return true;
    std::size_t length = at + 1;
    if (length < text.size()) {
        if (text[length] == '\r')
            length += length + 1 < text.size() && text[length + 1] == '\n' ? 2 : 1;
        else if (text[length] == '\n')
            length += 1;
        else
            return true; // more on the line: a header, whatever it says
    }
    m_separatorLine = true;
    if (!m_delimiter)
        m_delimiter = text[at];
    m_pending.erase(0, length);
    return true;
}

void CsvReader::start(std::string_view header)
{
    m_started = true;
    csv_set_delim(m_parser, static_cast<unsigned char>(delimiter()));
    if (delimiter() == '\t')
        csv_set_space_func(m_parser, IsSpace);
    // The header, and any blank lines before it, as libcsv reads them.
    csvParse(header);
}

void CsvReader::finish()
{
    if (!m_encodingKnown)
        decideEncoding();
    if (m_utf16) {
        m_decoded.clear();
        m_utf16->finish(m_decoded);
        feedText(m_decoded);
    }
    if (!m_started) {
        if (!m_separatorLineChecked)
            checkSeparatorLine(true);
        ScanHeader(m_pending, m_scan);
        if (!m_delimiter)
            m_delimiter = DetectedDelimiter(m_scan);
        m_crlf = m_scan.crlf;
        start(std::exchange(m_pending, {}));
    }
    // A last line without a line end goes through libcsv, which ends it.
    csvParse(std::exchange(m_carry, {}));
    if (InsideQuotes(*m_parser))
        throw CsvInputError("unterminated quote");
    const int status = csv_fini(m_parser, endCell, endRecord, this);
    rethrowHandlerError();
    if (status != 0)
        throw std::bad_alloc();
}

void CsvReader::rethrowHandlerError()
{
    if (m_error)
        std::rethrow_exception(std::exchange(m_error, nullptr));
}

// Where the next line end (CR or LF) stands in a chunk. Each of the two
// bytes is looked for once and then again only when passed, so a file with
// one kind of line end never has the whole chunk searched for the other at
// every line.
class LineEnds
{
public:
    explicit LineEnds(std::string_view bytes) : m_bytes(bytes) {}

    // The first CR or LF at or after `from`, npos when there is none.
    std::size_t next(std::size_t from)
    {
        if (m_lf != m_bytes.npos && (m_lf < from || m_lfUnknown)) {
            m_lf = m_bytes.find('\n', from);
            m_lfUnknown = false;
        }
        if (m_cr != m_bytes.npos && (m_cr < from || m_crUnknown)) {
            m_cr = m_bytes.find('\r', from);
            m_crUnknown = false;
        }
        return std::min(m_lf, m_cr);
    }

private:
    std::string_view m_bytes;
    std::size_t m_lf = 0;
    std::size_t m_cr = 0;
    bool m_lfUnknown = true;
    bool m_crUnknown = true;
};

// Whole lines without a quote or a NUL inside are split here, which gives the
// cells libcsv would give at a fraction of its cost; every other line, and
// whatever follows an open quote up to the end of its record, goes through
// libcsv. A line ends at LF, CRLF or a CR alone (old spreadsheets' "CSV
// (Macintosh)"); a CR at the end of a chunk waits for the next byte, which
// may be its LF. The split depends only on where lines end, never on how the
// input arrives.
void CsvReader::parse(std::string_view bytes)
{
    if (m_parserOnly) {
        csvParse(bytes);
        return;
    }
    LineEnds ends(bytes);
    std::size_t at = 0;
    while (at < bytes.size()) {
        if (!m_carry.empty() && m_carry.back() == '\r') {
            // The CR that ended the last chunk: with its LF if one follows.
            if (bytes[at] == '\n')
                m_carry += bytes[at++];
            line(std::exchange(m_carry, {}));
            continue;
        }
        const std::size_t end = ends.next(at);
        if (RecordBegun(*m_parser)) {
            // Inside a record libcsv has begun: hand it on line by line, so
            // that the lines after the record's end come back here.
            const std::size_t next = end == bytes.npos ? bytes.size() : end + 1;
            csvParse(bytes.substr(at, next - at));
            at = next;
            continue;
        }
        if (end == bytes.npos || (bytes[end] == '\r' && end + 1 == bytes.size())) {
            m_carry.append(bytes.substr(at));
            if (m_carry.size() > MaxRecordBytes)
                throw CsvInputError("a row longer than 8 MiB");
            return;
        }
        const std::size_t next = end + (bytes[end] == '\r' && bytes[end + 1] == '\n' ? 2 : 1);
        if (m_carry.empty()) {
            line(bytes.substr(at, next - at));
        } else {
            m_carry.append(bytes.substr(at, next - at));
            line(std::exchange(m_carry, {}));
        }
        at = next;
    }
}

void CsvReader::line(std::string_view text)
{
    const char terminator = text.back();
    std::string_view body = text.substr(0, text.size() - 1);
    if (terminator == '\n' && body.ends_with('\r'))
        body.remove_suffix(1);
    // The LF of a CRLF whose CR ended the record before, as in endRecord().
    if (text == "\n" && std::exchange(m_lastTerminator, '\n') == '\r')
        return;
    if (body.size() > MaxRecordBytes) {
        csvParse(text);
        return;
    }
    const char delimiter = this->delimiter();
    // One pass: the cell ends, and whether the line needs libcsv after all.
    m_cells.clear();
    bool verbatim = true;
    std::size_t begin = 0;
    const auto endCell = [&](std::size_t end) {
        // A tab delimiter never stands inside a cell: splitting took it.
        const std::string_view cell = Trimmed(body.substr(begin, end - begin));
        verbatim = verbatim && cell.size() == end - begin;
        m_cells.push_back(cell);
        begin = end + 1;
    };
    for (std::size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (c == delimiter) {
            endCell(i);
        } else if (c == '"' || c == '\0') {
            csvParse(text);
            return;
        }
    }
    endCell(body.size());
    // A line of blanks only is an empty line, as libcsv reports it.
    if (m_cells.size() == 1 && m_cells[0].empty())
        m_cells.clear();
    for (const std::string_view cell : m_cells) {
        if (cell.size() > MaxCellBytes)
            throw CsvInputError("a cell longer than 1 MiB");
    }
    m_verbatim = verbatim && !m_cells.empty() ? body : std::string_view{};
    m_lastTerminator = terminator;
    try {
        m_onRecord(m_cells);
    } catch (...) {
        m_verbatim = {};
        throw;
    }
    m_verbatim = {};
}

void CsvReader::csvParse(std::string_view bytes)
{
    const std::size_t parsed =
        csv_parse(m_parser, bytes.data(), bytes.size(), endCell, endRecord, this);
    rethrowHandlerError();
    // Only running out of memory stops the lenient parser.
    if (parsed != bytes.size()) {
        if (csv_get_buffer_size(m_parser) >= MaxCellBytes)
            throw CsvInputError("a cell longer than 1 MiB");
        throw std::bad_alloc();
    }
}

// The callbacks run inside the C parser, which no exception may cross: the
// first error is kept, the rest of the input ignored, and the error thrown
// once the parser has returned.
void CsvReader::endCell(void *data, std::size_t length, void *self)
{
    auto *reader = static_cast<CsvReader *>(self);
    if (reader->m_error)
        return;
    try {
        if (length > MaxCellBytes)
            throw CsvInputError("a cell longer than 1 MiB");
        if (reader->m_cellBytes.size() + length > MaxRecordBytes)
            throw CsvInputError("a row longer than 8 MiB");
        if (length > 0)
            reader->m_cellBytes.append(static_cast<const char *>(data), length);
        reader->m_cellEnds.push_back(reader->m_cellBytes.size());
    } catch (...) {
        reader->m_error = std::current_exception();
    }
}

void CsvReader::endRecord(int terminator, void *self)
{
    auto *reader = static_cast<CsvReader *>(self);
    if (reader->m_error)
        return;
    // Every line end is reported, so the LF of a CRLF comes as an empty record
    // of its own.
    const int previous = std::exchange(reader->m_lastTerminator, terminator);
    if (reader->m_cellEnds.empty() && terminator == '\n' && previous == '\r')
        return;
    try {
        reader->m_cells.clear();
        std::size_t begin = 0;
        for (const std::size_t end : reader->m_cellEnds) {
            reader->m_cells.emplace_back(reader->m_cellBytes.data() + begin, end - begin);
            begin = end;
        }
        reader->m_onRecord(reader->m_cells);
    } catch (...) {
        reader->m_error = std::current_exception();
    }
    reader->m_cellEnds.clear();
    reader->m_cellBytes.clear();
}

} // namespace varlo::lot
