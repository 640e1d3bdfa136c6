#include "lot/csv_writer.h"

#include <algorithm>

namespace varlo::density
{

namespace
{

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

} // namespace

void CsvWriter::cell(std::string &out, std::string_view text)
{
    // A text that opens the output with the bytes of a byte-order mark would
    // lose them to the next reader.
    const bool opensWithMark = m_header && m_firstCell && text.starts_with("\xEF\xBB\xBF");
    if (!m_firstCell)
        out += m_delimiter;
    m_firstCell = false;
    // In the header both delimiters a reader might guess from it count, so
    // that the header keeps telling its delimiter.
    const auto special = [this](char c) {
        return c == '"' || c == '\r' || c == '\n' || c == '\0' || c == m_delimiter ||
               (m_header && (c == ',' || c == ';' || c == '\t'));
    };
    const bool quote = opensWithMark || std::ranges::any_of(text, special) ||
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

void CsvWriter::endRecord(std::string &out)
{
    out += m_crlf ? "\r\n" : "\n";
    m_firstCell = true;
    m_header = false;
}

} // namespace varlo::density
