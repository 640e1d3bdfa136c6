// The forms spreadsheet programs write a lot in: line ends, encodings, a
// delimiter line, the file's own column names. Every form is read through
// both the reader's own line splitter and libcsv alone, in chunks of several
// sizes, and must give the same records.
#include "lot/csv_reader.h"
#include "lot/lot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace varlo::lot
{
namespace
{

using Records = std::vector<std::vector<std::string>>;

constexpr Separators PointDecimal{u'.', u','};

Records Read(std::string_view input, std::size_t chunk, bool parserOnly,
             std::optional<char> delimiter = std::nullopt)
{
    Records records;
    CsvReader reader(
        [&records](const std::vector<std::string_view> &cells) {
            records.emplace_back(cells.begin(), cells.end());
        },
        delimiter);
    reader.setParserOnly(parserOnly);
    for (std::size_t at = 0; at < input.size(); at += chunk)
        reader.feed(input.substr(at, chunk));
    reader.finish();
    return records;
}

struct LotRun {
    std::string output;
    LotSummary summary;
    std::uint64_t rowsBeforeFinish = 0;
};

LotRun RunLot(std::string_view input, std::size_t chunk, LotOptions options = {})
{
    LotRun run;
    DensityLot lot(options, [&run](std::string_view bytes) { run.output += bytes; });
    for (std::size_t at = 0; at < input.size(); at += chunk)
        lot.feed(input.substr(at, chunk));
    run.rowsBeforeFinish = lot.summary().rows;
    lot.finish();
    run.summary = lot.summary();
    return run;
}

TEST(CsvReader, EveryLineEndSplitsAsLibcsvDoes)
{
    struct Case {
        const char *name;
        std::string input;
        Records records;
    };
    const std::vector<Case> cases = {
        {"CR alone", "a,b\r1,2\r3,4\r", {{"a", "b"}, {"1", "2"}, {"3", "4"}}},
        {"CR alone, no line end at the end", "a,b\r1,2", {{"a", "b"}, {"1", "2"}}},
        {"CR, LF and CRLF mixed", "a\r\nb\rc\nd", {{"a"}, {"b"}, {"c"}, {"d"}}},
        {"CR CR LF: a line end and an empty line", "a\r\r\nb\r\r\n", {{"a"}, {}, {"b"}, {}}},
        {"empty lines of CRs", "\r\ra\r\r", {{}, {}, {"a"}, {}}},
        {"a quoted cell holding CRs", "\"x\ry\",\"\r\"\rz\r", {{"x\ry", "\r"}, {"z"}}},
        {"a quoted header holding a doubled quote",
         "\"say \"\"hi\"\"\",b\r1,2\r",
         {{"say \"hi\"", "b"}, {"1", "2"}}},
        {"a quote closing just before a CR LF", "\"a\"\r\nb\r", {{"a"}, {"b"}}},
        {"spaces around cells before a CR", " a , b \r 1 ,2\r", {{"a", "b"}, {"1", "2"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::size_t chunk : {1u, 2u, 3u, 5u, 4096u}) {
            SCOPED_TRACE(chunk);
            EXPECT_EQ(Read(c.input, chunk, false), c.records);
            EXPECT_EQ(Read(c.input, chunk, true), c.records);
        }
    }
}

// A spreadsheet's "CSV (Macintosh)" of more than 8 MiB: read whole, the same
// whatever the size of the chunks it arrives in (a pipe gives 64 KiB, a file
// the command's 1 MiB), and its rows handed on as they arrive, not at the end.
TEST(DensityLot, ALargeFileWithCarriageReturnsAloneIsReadInOrder)
{
    std::string input = "lot,package_diameter,tube_diameter,traverse,yarn_weight\r";
    std::uint64_t rows = 0;
    while (input.size() < 9 * 1024 * 1024) {
        input += "L" + std::to_string(rows % 100) + "," + std::to_string(150 + rows % 151) + "." +
                 std::to_string(rows % 10) + ",60,150," + std::to_string(800 + rows % 2201) + "\r";
        ++rows;
    }
    const LotRun file = RunLot(input, 1024 * 1024, {PointDecimal, {}, {}});
    EXPECT_EQ(file.summary.rows, rows);
    EXPECT_EQ(file.summary.invalid, 0u);
    EXPECT_GT(file.rowsBeforeFinish, rows - 50000) << "rows held back to the end";
    for (const std::size_t chunk : {std::size_t{65536}, std::size_t{4093}, std::size_t{777777}}) {
        SCOPED_TRACE(chunk);
        const LotRun other = RunLot(input, chunk, {PointDecimal, {}, {}});
        EXPECT_EQ(other.summary.rows, rows);
        EXPECT_TRUE(other.output == file.output);
    }
    const Records written = Read(file.output, 65536, false);
    ASSERT_EQ(written.size(), rows + 1);
    EXPECT_EQ(written[1],
              (std::vector<std::string>{"L0", "150.0", "60", "150", "800", "359.3", "ok"}));
}

} // namespace
} // namespace varlo::lot
