// How much room the lot window takes for the rows of a file before reading it.

#include "lot/row_estimate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace varlo::lot
{
namespace
{

std::string Repeated(std::string_view line, std::size_t times)
{
    std::string text;
    for (std::size_t i = 0; i < times; ++i)
        text += line;
    return text;
}

TEST(RowEstimate, CountsTheLinesWithCellsInProportion)
{
    const std::string rows = Repeated("A-1,184,60,150,1240\n", 100);
    struct Case {
        std::string name;
        std::string chunk;
        std::uint64_t fileSize;
        std::size_t rows;
    };
    const std::vector<Case> cases = {
        {"empty chunk", "", 1000, 0},
        {"rows only, file ten chunks long", rows, rows.size() * 10, 1100},
        {"CRLF and quotes", Repeated("\"A\";\"184,5\"\r\n", 10), 10 * 13 * 3, 33},
        // The whole file a few rows and a million blank lines: room for the
        // rows, not for a row per line.
        {"mostly blank lines", "a,b\n1,2\n" + Repeated("\n", 1000), 1008 * 1000, 2200},
        {"blanks, CRs and empty cells", Repeated(" \t\r\n,,\n;;\r\n", 100) + "a\n", 1102 * 2, 2},
        {"a line not ended in the chunk", "a,b\n1,2", 70, 11},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EstimatedRows(c.chunk, c.fileSize), c.rows);
    }
}

} // namespace
} // namespace varlo::lot
