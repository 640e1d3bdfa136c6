#pragma once

#include "lot/text_encoding.h"

#include <cstddef>
#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct csv_parser;

namespace varlo::lot
{

// Input the reader cannot take apart into records. The records before it have
// been handed on; the one it arose in has not.
class CsvInputError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Whether `c` can delimit a lot's cells: a tab, or ASCII punctuation other
// than the quote and the decimal point.
bool CanDelimit(char c);

// Reads CSV as it arrives, in chunks of any size, and hands on one record at a
// time; memory holds one record, however long the input, and no cell longer
// than MaxCellBytes. RFC 4180 quoting, CRLF, LF or CR alone, a UTF-8
// byte-order mark and spaces around a cell dropped. UTF-16 with a byte-order
// mark is read as its UTF-8, which the cells are then given in; any other
// text is handed on byte for byte. An empty line is handed on as a record of
// no cells, so that every line is accounted for. A first line "sep=X" names
// the delimiter and is no record. Otherwise, without a given delimiter, the
// header decides between ",", ";" and tab: whichever occurs most often
// outside quotes, "," before ";" before tab on a tie.
class CsvReader
{
public:
    // A cell longer than this is no cell of a lot: the reader stops there.
    static constexpr std::size_t MaxCellBytes = std::size_t{1} << 20;

    // The cells of one record; the views stay valid until the callback returns.
    using RecordHandler = std::function<void(const std::vector<std::string_view> &cells)>;

    explicit CsvReader(RecordHandler onRecord, std::optional<char> delimiter = std::nullopt);
    ~CsvReader();
    CsvReader(const CsvReader &) = delete;
    CsvReader &operator=(const CsvReader &) = delete;

    // Throws what the record handler throws, CsvInputError for a cell longer
    // than MaxCellBytes, and std::bad_alloc when a record does not fit in
    // memory; the reader is of no further use then.
    void feed(std::string_view bytes);
    // The end of the input: hands on a last record without a line end. Throws
    // CsvInputError when the input ends inside a quoted cell; that record is
    // not handed on.
    void finish();

    // Known once the first record has been handed on.
    char delimiter() const { return m_delimiter.value_or(','); }
    bool crlf() const { return m_crlf; }
    // Whether the input began with a byte-order mark, of UTF-8 or UTF-16.
    bool byteOrderMark() const { return m_byteOrderMark; }
    TextEncoding encoding() const { return m_encoding; }
    // Whether a first line "sep=X" named the delimiter.
    bool separatorLine() const { return m_separatorLine; }
    // Every line through libcsv, none split by the reader itself: for checks
    // that both ways give the same records. Before the first feed().
    void setParserOnly(bool parserOnly) { m_parserOnly = parserOnly; }

    // During the record handler: the record's line as it stands in the input,
    // without its line end, when writing its cells again would give exactly
    // these bytes (no quotes, no spaces around a cell); empty otherwise.
    std::string_view verbatimLine() const { return m_verbatim; }

    // Where the header ends (past blank lines in front of it), found one chunk
    // at a time, and the delimiters outside quotes before it.
    struct HeaderScan {
        bool complete = false;
        bool crlf = false;
        bool quoted = false; // the scan stands inside quotes
        std::size_t commas = 0;
        std::size_t semicolons = 0;
        std::size_t tabs = 0;
        std::size_t position = 0; // bytes scanned
        bool fieldStart = true;   // a quote opens quoting only at a cell's start
        bool content = false;
    };

private:
    void decideEncoding();
    void feedText(std::string_view bytes);
    bool checkSeparatorLine(bool atEnd);
    void start(std::string_view header);
    void parse(std::string_view bytes);
    void line(std::string_view line);
    void csvParse(std::string_view bytes);
    void rethrowHandlerError();
    static void endCell(void *data, std::size_t length, void *self);
    static void endRecord(int terminator, void *self);

    RecordHandler m_onRecord;
    std::optional<char> m_delimiter;
    bool m_crlf = false;
    bool m_byteOrderMark = false;
    bool m_started = false;
    bool m_parserOnly = false;
    // The first bytes, until they show whether a byte-order mark opens the
    // input, and the UTF-8 of UTF-16 input.
    bool m_encodingKnown = false;
    TextEncoding m_encoding = TextEncoding::Utf8;
    std::string m_head;
    std::optional<Utf16Decoder> m_utf16;
    std::string m_decoded;
    bool m_separatorLineChecked = false;
    bool m_separatorLine = false;
    int m_lastTerminator = 0;
    // The bytes seen before the header's line end, held back until it shows
    // the delimiter.
    std::string m_pending;
    HeaderScan m_scan;
    csv_parser *m_parser;
    // The record being read: its cells one after another, and where each ends.
    std::string m_cellBytes;
    std::vector<std::size_t> m_cellEnds;
    std::vector<std::string_view> m_cells;
    // Lines without quotes are split here, not by libcsv: the start of a line
    // not yet ended, and the verbatim line of the record being handed on.
    std::string m_carry;
    std::string_view m_verbatim;
    // An exception from the record handler, held until the parser returns.
    std::exception_ptr m_error;
};

} // namespace varlo::lot
