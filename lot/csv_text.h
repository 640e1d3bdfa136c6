#pragma once

#include <string_view>

// What surrounds the cells of a lot's CSV text: the UTF-8 byte-order mark a
// file may open with, which the reader takes away and the writer gives back,
// and the blanks around a cell, which the reader drops, the writer quotes so
// that a reader keeps them, and no comparison of a cell's text sees.

namespace varlo::lot
{

inline constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

constexpr bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

constexpr std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace varlo::lot
