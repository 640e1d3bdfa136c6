#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct csv_parser;

namespace varlo::density
{

// Reads CSV as it arrives, in chunks of any size, and hands on one record at a
// time; memory holds one record, however long the input. RFC 4180 quoting,
// CRLF or LF, a UTF-8 byte-order mark, blank lines skipped and spaces around a
// cell dropped. Without a given delimiter the header decides between "," and
// ";": whichever occurs more often outside quotes, "," on a tie.
class CsvReader
{
public:
    // The cells of one record; the views stay valid until the callback returns.
    using RecordHandler = std::function<void(const std::vector<std::string_view> &cells)>;

    explicit CsvReader(RecordHandler onRecord, std::optional<char> delimiter = std::nullopt);
    ~CsvReader();
    CsvReader(const CsvReader &) = delete;
    CsvReader &operator=(const CsvReader &) = delete;

    // Throws what the record handler throws, and std::bad_alloc when a record
    // does not fit in memory; the reader is of no further use then.
    void feed(std::string_view bytes);
    // The end of the input: hands on a last record without a line end.
    void finish();

    // Known once the first record has been handed on.
    char delimiter() const { return m_delimiter.value_or(','); }
    bool crlf() const { return m_crlf; }
    bool byteOrderMark() const { return m_byteOrderMark; }

private:
    void start(std::string_view header);
    void parse(std::string_view bytes);
    void rethrowHandlerError();
    static void endCell(void *data, std::size_t length, void *self);
    static void endRecord(int terminator, void *self);

    RecordHandler m_onRecord;
    std::optional<char> m_delimiter;
    bool m_crlf = false;
    bool m_byteOrderMark = false;
    bool m_started = false;
    // The bytes seen before the header's line end, held back until it shows
    // the delimiter.
    std::string m_pending;
    std::size_t m_bytesSeen = 0;
    csv_parser *m_parser;
    // The record being read: its cells one after another, and where each ends.
    std::string m_cellBytes;
    std::vector<std::size_t> m_cellEnds;
    std::vector<std::string_view> m_cells;
    // An exception from the record handler, held until the parser returns.
    std::exception_ptr m_error;
};

} // namespace varlo::density
