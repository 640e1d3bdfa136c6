#pragma once

#include <array>
#include <string>
#include <string_view>

namespace varlo::lot
{

// Appends CSV records to a text: a cell is quoted when it holds the delimiter,
// a quote, a line end, a NUL or spaces at either end, so that any reader (this
// command's included) gets the same cells back. In the first record, the
// header, a comma, semicolon or tab is quoted too, and so is a first cell that
// begins with the bytes of a byte-order mark.
class CsvWriter
{
public:
    CsvWriter(char delimiter, bool crlf);

    void cell(std::string &out, std::string_view text);
    // Cells already in their written form, delimiters between them.
    void cells(std::string &out, std::string_view written);
    void endRecord(std::string &out);

private:
    char m_delimiter;
    bool m_crlf;
    bool m_firstCell = true;
    bool m_header = true;
    // Which bytes make a cell quoted, in the header and in the rows below it.
    std::array<bool, 256> m_specialInHeader{};
    std::array<bool, 256> m_special{};
};

} // namespace varlo::lot
