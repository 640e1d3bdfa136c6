#include "lot/csv_writer.h"

#include "lot/csv_text.h"

#include <algorithm>

namespace varlo::lot
{

CsvWriter::CsvWriter(char delimiter, bool crlf) : m_delimiter(delimiter), m_crlf(crlf)
{
    for (const unsigned char c : {'"', '\r', '\n', '\0', delimiter}) {
        m_special[c] = true;
        m_specialInHeader[c] = true;
    }
    // In the header every delimiter a reader might guess from it counts, so
    // that the header keeps telling its delimiter.
    for (const unsigned char c : {',', ';', '\t'})
        m_specialInHeader[c] = true;
}

void CsvWriter::cell(std::string &out, std::string_view text)
{
    // A text that opens the output with the bytes of a byte-order mark would
    // lose them to the next reader.
    const bool opensWithMark = m_header && m_firstCell && text.starts_with(ByteOrderMark);
    if (!m_firstCell)
        out += m_delimiter;
    m_firstCell = false;
    const std::array<bool, 256> &special = m_header ? m_specialInHeader : m_special;
    const bool quote =
        opensWithMark ||
        std::ranges::any_of(
            text, [&special](char c) { return special[static_cast<unsigned char>(c)]; }) ||
        (!text.empty() && (IsBlank(text.front()) || IsBlank(text.back())));
    if (!quote) {
        out.append(text);
        return;
    }
    out += '"';
    for (const char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

void CsvWriter::cells(std::string &out, std::string_view written)
{
    if (!m_firstCell)
        out += m_delimiter;
    m_firstCell = false;
    out.append(written);
}

void CsvWriter::endRecord(std::string &out)
{
    out += m_crlf ? "\r\n" : "\n";
    m_firstCell = true;
    m_header = false;
}

} // namespace varlo::lot
