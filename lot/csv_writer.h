#pragma once

#include <string>
#include <string_view>

namespace varlo::density
{

// Appends CSV records to a text: a cell is quoted when it holds the delimiter,
// a quote, a line end, a NUL or spaces at either end, so that any reader (this
// command's included) gets the same cells back. In the first record, the
// header, a comma or semicolon is quoted too, and so is a first cell that
// begins with the bytes of a byte-order mark.
class CsvWriter
{
public:
    CsvWriter(char delimiter, bool crlf) : m_delimiter(delimiter), m_crlf(crlf) {}

    void cell(std::string &out, std::string_view text);
    void endRecord(std::string &out);

private:
    char m_delimiter;
    bool m_crlf;
    bool m_firstCell = true;
    bool m_header = true;
};

} // namespace varlo::density
