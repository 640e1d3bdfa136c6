#include "lot/row_estimate.h"

#include "lot/csv_text.h"

namespace varlo::lot
{

std::size_t EstimatedRows(std::string_view chunk, std::uint64_t fileSize)
{
    if (chunk.empty())
        return 0;
    // Any of the delimiters a header may choose can stand between empty cells.
    const auto empty = [](char c) { return IsBlank(c) || c == '\r' || c == ',' || c == ';'; };
    std::uint64_t rows = 0;
    bool text = false;
    for (const char c : chunk) {
        if (c == '\n') {
            rows += text ? 1 : 0;
            text = false;
        } else if (!empty(c)) {
            text = true;
        }
    }
    const double share = double(fileSize) / double(chunk.size());
    return std::size_t(share * double(rows) * 1.1);
}

} // namespace varlo::lot
