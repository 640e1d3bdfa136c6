#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace varlo::lot
{

// About how many rows a lot file of `fileSize` bytes holds, judged from its
// first `chunk`: the lines the chunk ends that have a cell's text, in
// proportion to the file, and a tenth more, which spares the growing a guess a
// little short would cost. Blank lines, and lines of empty cells, are no rows:
// a file of mostly blank lines asks for room for the few rows it has.
std::size_t EstimatedRows(std::string_view chunk, std::uint64_t fileSize);

} // namespace varlo::lot
