// The CSV reader reads libcsv's parser state, which libcsv keeps to itself:
// these cases fail when a libcsv release changes what it means.

#include "lot/csv_parser_state.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace varlo::lot
{
namespace
{

struct StateCase {
    std::string_view input;
    bool recordBegun;
    bool insideQuotes;
};

TEST(CsvParserState, TellsWhereTheInputStands)
{
    const std::vector<StateCase> cases = {
        {"", false, false},
        {"a", true, false},
        {"a,b\n", false, false},
        {"a,\"b\"\n", false, false},
        {"\"", true, true},
        {"\"ab", true, true},
        {"\"a\nb", true, true},     // a line end inside quotes is the cell's
        {"\"a\"\"b", true, true},   // a doubled quote is a quote in the cell
        {"\"ab\"", true, false},    // the quotes may have closed
        {"\"ab\",", true, false},   // the next cell not yet begun
        {"a,\"b\r\nc", true, true}, // quotes opened in the second cell
        {"\"a\",\"b\"\r\n", false, false},
    };
    for (const StateCase &c : cases) {
        SCOPED_TRACE(std::string(c.input));
        csv_parser parser;
        ASSERT_EQ(csv_init(&parser, CSV_REPALL_NL), 0);
        EXPECT_EQ(csv_parse(&parser, c.input.data(), c.input.size(), nullptr, nullptr, nullptr),
                  c.input.size());
        EXPECT_EQ(RecordBegun(parser), c.recordBegun);
        EXPECT_EQ(InsideQuotes(parser), c.insideQuotes);
        csv_free(&parser);
    }
}

} // namespace
} // namespace varlo::lot
