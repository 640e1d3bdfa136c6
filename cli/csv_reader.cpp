#include "cli/csv_reader.h"

#include <csv.h>

#include <exception>
#include <new>
#include <utility>

namespace varlo::density
{

namespace
{

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

// libcsv grows a cell's buffer by this much at a time; the default of 128 bytes
// would copy a line of megabytes thousands of times.
constexpr std::size_t CellBlockSize = 64 * 1024;

struct HeaderScan {
    bool complete = false;
    bool crlf = false;
    std::size_t commas = 0;
    std::size_t semicolons = 0;
};

// Looks for the end of the header in `bytes`, past any blank lines in front of
// it, counting the delimiters that stand outside quotes. Incomplete while the
// bytes might still continue the header (a CR could yet be followed by LF).
HeaderScan ScanHeader(std::string_view bytes)
{
    HeaderScan scan;
    bool quoted = false;
    bool fieldStart = true; // a quote opens quoting only at the start of a cell
    bool content = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (quoted) {
            quoted = c != '"';
            continue;
        }
        if (c == '"' && fieldStart) {
            quoted = true;
            content = true;
            fieldStart = false;
        } else if (c == '\n' || c == '\r') {
            if (!content)
                continue;
            if (c == '\r' && i + 1 == bytes.size())
                return scan;
            scan.complete = true;
            scan.crlf = c == '\r' && bytes[i + 1] == '\n';
            return scan;
        } else if (c == ',' || c == ';') {
            ++(c == ',' ? scan.commas : scan.semicolons);
            content = true;
            fieldStart = true;
        } else if (c != ' ' && c != '\t') {
            content = true;
            fieldStart = false;
        }
    }
    return scan;
}

char DetectedDelimiter(const HeaderScan &scan)
{
    return scan.semicolons > scan.commas ? ';' : ',';
}

} // namespace

CsvReader::CsvReader(RecordHandler onRecord, std::optional<char> delimiter)
    : m_onRecord(std::move(onRecord)), m_delimiter(delimiter), m_parser(new csv_parser)
{
    if (csv_init(m_parser, 0) != 0) {
        delete m_parser;
        throw std::bad_alloc();
    }
    csv_set_blk_size(m_parser, CellBlockSize);
}

CsvReader::~CsvReader()
{
    csv_free(m_parser);
    delete m_parser;
}

void CsvReader::feed(std::string_view bytes)
{
    if (m_started) {
        parse(bytes);
        return;
    }
    m_pending.append(bytes);
    const std::size_t before = m_bytesSeen;
    m_bytesSeen += bytes.size();
    if (before < ByteOrderMark.size()) {
        // Decided once three bytes are in, or at the end of the input.
        if (m_pending.size() < ByteOrderMark.size() && ByteOrderMark.starts_with(m_pending)) {
            return;
        }
        if (m_pending.starts_with(ByteOrderMark) && !m_byteOrderMark) {
            m_byteOrderMark = true;
            m_pending.erase(0, ByteOrderMark.size());
        }
    }
    const HeaderScan scan = ScanHeader(m_pending);
    if (!scan.complete)
        return;
    m_crlf = scan.crlf;
    if (!m_delimiter)
        m_delimiter = DetectedDelimiter(scan);
    start(std::exchange(m_pending, {}));
}

void CsvReader::start(std::string_view header)
{
    m_started = true;
    csv_set_delim(m_parser, static_cast<unsigned char>(delimiter()));
    parse(header);
}

void CsvReader::finish()
{
    if (!m_started) {
        const HeaderScan scan = ScanHeader(m_pending);
        if (!m_delimiter)
            m_delimiter = DetectedDelimiter(scan);
        m_crlf = scan.crlf;
        start(std::exchange(m_pending, {}));
    }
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

void CsvReader::parse(std::string_view bytes)
{
    const std::size_t parsed =
        csv_parse(m_parser, bytes.data(), bytes.size(), endCell, endRecord, this);
    rethrowHandlerError();
    // Only running out of memory stops the lenient parser.
    if (parsed != bytes.size())
        throw std::bad_alloc();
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
        if (length > 0)
            reader->m_cellBytes.append(static_cast<const char *>(data), length);
        reader->m_cellEnds.push_back(reader->m_cellBytes.size());
    } catch (...) {
        reader->m_error = std::current_exception();
    }
}

void CsvReader::endRecord(int, void *self)
{
    auto *reader = static_cast<CsvReader *>(self);
    if (reader->m_error)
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

} // namespace varlo::density
