/*
 * Checks the lot calculation from CSV bytes in to CSV bytes out, together with the CSV reader and
 * writer and the summary figures. RunLot feeds an input in small chunks, calls finish and then
 * takes the summary, while the output callback gathers the written bytes. Records parses such
 * output back into cells, so that most checks look at cell values; the tests of quoting and line
 * ends compare the raw bytes instead. Faulty input shows up as an exception from feed or finish,
 * so those tests keep both calls, or feed alone, inside a try block. The LotSummary tests need no
 * CSV: they add rows by hand and check the counts, statistics and wording.
 */
#include "lot/csv_reader.h"
#include "lot/lot.h"
#include "tests/worked_examples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include <string>
#include <vector>

namespace varlo::lot
{
namespace
{

using namespace std::string_view_literals;

// The decimal separator comes first, the grouping separator second: with PointDecimal "1,250.0" is
// 1250, with CommaDecimal "1.250,0" is.
constexpr Separators PointDecimal{u'.', u','};
constexpr Separators CommaDecimal{u',', u'.'};

// What a finished lot leaves behind: the written bytes joined over all output calls, and the
// summary taken after finish.
struct LotRun {
    std::string output;
    LotSummary summary;
};

// Runs a lot through in chunks of `chunk` bytes, as a file arrives.
LotRun RunLot(std::string_view input, LotOptions options = {PointDecimal, {}, {}},
              std::size_t chunk = 7)
{
    // The output callback holds a reference to run, so run is declared before the lot and outlives
    // it. The options are, in order, the number separators, the delimiter and the density range;
    // an empty one leaves that choice open or, for the range, sets no band.
    LotRun run;
    DensityLot lot(options, [&run](std::string_view bytes) { run.output += bytes; });
    // The default of 7 bytes cuts through numbers and column names, so the lot has to carry
    // partial cells from one feed to the next. substr shortens the last chunk by itself, and an
    // empty input is never fed at all.
    for (std::size_t at = 0; at < input.size(); at += chunk)
        lot.feed(input.substr(at, chunk));
    // A last row without a line end is complete only once finish is called, so the summary is read
    // after it.
    lot.finish();
    run.summary = lot.summary();
    return run;
}

// Parses a whole CSV text into records of cells, the header being record 0. Without a delimiter
// the reader finds it from the text; a test passes one where the choice must not depend on the
// content.
std::vector<std::vector<std::string>> Records(std::string_view csv,
                                              std::optional<char> delimiter = std::nullopt)
{
    std::vector<std::vector<std::string>> records;
    CsvReader reader(
        [&records](const std::vector<std::string_view> &cells) {
            // The callback gets views, so each cell is copied into a string of its own that stays
            // valid after the reader is gone.
            records.emplace_back(cells.begin(), cells.end());
        },
        delimiter);
    reader.feed(csv);
    reader.finish();
    return records;
}

// Both headers end in a line end, so a test can append rows directly. The order of the columns
// here is the order of the values in the rows below.
const std::string CylindricalHeader = "package_diameter,tube_diameter,traverse,yarn_weight\n";
const std::string ConicalHeader = "max_package_diameter,min_package_diameter,traverse,"
                                  "max_tube_diameter,min_tube_diameter,yarn_weight\n";

// Runs each row twice, once with commas and decimal points and once with semicolons and decimal
// commas, and expects the same density and status apart from the separators.
TEST(DensityLot, WorkedExamplesInBothSeparatorSettings)
{
    struct Case {
        std::string header;
        std::string point;   // a row with a point as decimal separator
        std::string comma;   // the same row written in a comma-decimal locale
        std::string density; // with a point
        std::string status;
    };
    // For 180, 60, 150 and 1250 the volume is pi/4 * (180² - 60²) * 150 = 3,392,920 mm³, or 3.393
    // dm³, which gives 368.4 g/dm³. An empty tube diameter counts as 0 and gives 327.5, but an
    // empty weight gives no result. In the conical row with tube diameters 110 and 10 one tube end
    // is wider than the package, yet the tube's volume is the smaller one, so a density of 1524.8
    // comes out.
    const std::vector<Case> cases = {
        {CylindricalHeader, JoinedTexts<CylindricalWorkedExample>(','),
         JoinedTexts<CylindricalWorkedExample>(';'), ShownText<CylindricalWorkedExample>(), "ok"},
        {CylindricalHeader, "152.9,60,155,1129.6", "152,9;60;155;1129,6", "469.1", "ok"},
        {CylindricalHeader, "180,,150,1250", "180;;150;1250", "327.5", "ok"},
        {CylindricalHeader, "180,60,150,\"1,250.0\"", "180;60;150;1.250,0", "368.4", "ok"},
        {CylindricalHeader, "180,60,150,", "180;60;150;", "", "no result: no yarn weight"},
        {CylindricalHeader, "10000000000000,,10000000000000,1", "10000000000000;;10000000000000;1",
         "", "overflow"},
        {CylindricalHeader, "12a,60,150,1250", "12a;60;150;1250", "",
         "invalid: package_diameter '12a'"},
        {CylindricalHeader, "180,60,1.2.3,1250", "180;60;1,2,3;1250", "",
         "invalid: traverse '1.2.3'"},
        // A package has no negative weight, whatever a window makes of it.
        {CylindricalHeader, "180,60,150,-5", "180;60;150;-5", "", "invalid: yarn_weight '-5'"},
        {ConicalHeader, JoinedTexts<ConicalWorkedExample>(','),
         JoinedTexts<ConicalWorkedExample>(';'), ShownText<ConicalWorkedExample>(), "ok"},
        {ConicalHeader, "200.5,169.8,145,68,50,1553.1", "200,5;169,8;145;68;50;1553,1", "442.0",
         "ok"},
        {ConicalHeader, "200,160,150,,,1500", "200;160;150;;;1500", "391.4", "ok"},
        {ConicalHeader, "100,100,150,110,10,1000", "100;100;150;110;10;1000", "1524.8", "ok"},
        {ConicalHeader, "80,60,150,110,90,1000", "80;60;150;110;90;1000", "",
         "no result: no room for yarn"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.point);
        const LotRun point = RunLot(c.header + c.point + "\n");
        // The expected record is built from the input row itself: its cells, filled up to the
        // width of the header, then density and status. This also shows that the input cells come
        // through unchanged.
        EXPECT_EQ(Records(point.output).at(1), [&] {
            // The header is parsed along with the row so that the delimiter is found from it, and
            // a quoted "1,250.0" stays one cell.
            auto cells = Records(c.header + c.point).at(1);
            cells.resize(Records(c.header).at(0).size());
            cells.push_back(c.density);
            cells.push_back(c.status);
            return cells;
        }());

        // Only the delimiter of the header has to change, as no column name contains a comma.
        // CommaDecimal is passed explicitly, so this run does not rest on the format being found
        // from the file.
        std::string header = c.header;
        std::ranges::replace(header, ',', ';');
        const LotRun comma = RunLot(header + c.comma + "\n", {CommaDecimal, {}, {}});
        std::string density = c.density;
        std::ranges::replace(density, '.', ',');
        std::string status = c.status;
        // An invalid status quotes the cell as it was written, so '1.2.3' in the point row is
        // '1,2,3' in the comma row. The other statuses quote no cell.
        if (status.starts_with("invalid"))
            std::ranges::replace(status, '.', ',');
        const auto row = Records(comma.output).at(1);
        EXPECT_EQ(row.at(row.size() - 2), density);
        EXPECT_EQ(row.back(), status);
    }
}

TEST(DensityLot, PassesEveryCellThroughAndKeepsTheRowOrder)
{
    // The columns are mixed with others that the calculation does not use, and one needs quotes
    // for its comma, another for its doubled quotes. In row p2 the tube of 200 is wider than the
    // package of 180, which leaves no room for yarn.
    const std::string input =
        "lot,package_diameter,id,tube_diameter,traverse,yarn_weight,operator\n"
        "L7,180,p1,60,150,1250,\"Smith, J.\"\n"
        "L7,180,p2,200,150,1250,\"say \"\"hi\"\"\"\n"
        "L7,180,p3,60,150\n"
        "L7,180,p4,60,150,1250,Ann,surplus\n";
    const auto records = Records(RunLot(input).output);
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[0], (std::vector<std::string>{"lot", "package_diameter", "id",
                                                    "tube_diameter", "traverse", "yarn_weight",
                                                    "operator", "density", "status"}));
    EXPECT_EQ(records[1], (std::vector<std::string>{"L7", "180", "p1", "60", "150", "1250",
                                                    "Smith, J.", "368.4", "ok"}));
    EXPECT_EQ(records[2],
              (std::vector<std::string>{"L7", "180", "p2", "200", "150", "1250", "say \"hi\"", "",
                                        "no result: no room for yarn"}));
    // A short row is filled up; a long row keeps its surplus behind the status.
    // Neither is calculated: its cells may no longer stand under their names.
    EXPECT_EQ(records[3], (std::vector<std::string>{"L7", "180", "p3", "60", "150", "", "", "",
                                                    "invalid: row has 5 cells, the header 7"}));
    EXPECT_EQ(records[4],
              (std::vector<std::string>{"L7", "180", "p4", "60", "150", "1250", "Ann", "",
                                        "invalid: row has 8 cells, the header 7", "surplus"}));
}

// Compares raw bytes, since the byte-order mark, the line ends, the delimiter and the quotes would
// be lost or hidden if the output were parsed first.
TEST(DensityLot, ReadsWhatSpreadsheetsWrite)
{
    struct Case {
        const char *name;
        std::string input;
        std::string output;
    };
    // Spaces around a plain cell are dropped in the output, while a quoted " 60 " keeps its spaces
    // and is still read as 60. Blank lines and rows of empty cells leave no trace in the output,
    // and a last row without a line end gets one.
    const std::vector<Case> cases = {
        {"byte-order mark and CRLF, kept in the output",
         "\xEF\xBB\xBFpackage_diameter,tube_diameter,traverse,yarn_weight\r\n180,60,150,1250\r\n",
         "\xEF\xBB\xBFpackage_diameter,tube_diameter,traverse,yarn_weight,density,status\r\n"
         "180,60,150,1250,368.4,ok\r\n"},
        {"semicolons, blank lines, empty rows and spaces around cells",
         "\n\npackage_diameter ; tube_diameter;traverse;yarn_weight\n\n 180 ;\" 60 "
         "\";150;1250\n;;;\n",
         "package_diameter;tube_diameter;traverse;yarn_weight;density;status\n"
         "180;\" 60 \";150;1250;368.4;ok\n"},
        {"a quoted cell across lines, and no line end at the end",
         "note,package_diameter,tube_diameter,traverse,yarn_weight\n\"two\nlines\",180,60,150,1250",
         "note,package_diameter,tube_diameter,traverse,yarn_weight,density,status\n"
         "\"two\nlines\",180,60,150,1250,368.4,ok\n"},
        {"header names in any case, columns in any order",
         "Yarn_Weight,TRAVERSE,tube_diameter,package_diameter\n1250,150,60,180\n",
         "Yarn_Weight,TRAVERSE,tube_diameter,package_diameter,density,status\n1250,150,60,180,368."
         "4,ok\n"},
        {"the bytes of a byte-order mark opening a header after blank lines stay in its cell",
         "\n\xEF\xBB\xBFnote,package_diameter,tube_diameter,traverse,yarn_weight\n",
         "\"\xEF\xBB\xBFnote\",package_diameter,tube_diameter,traverse,yarn_weight,density,"
         "status\n"},
        {"a header only", CylindricalHeader,
         "package_diameter,tube_diameter,traverse,yarn_weight,density,status\n"},
        {"a comma inside quotes does not decide the delimiter",
         "\"a,b,c\";package_diameter;tube_diameter;traverse;yarn_weight\nx;180;60;150;1250\n",
         "\"a,b,c\";package_diameter;tube_diameter;traverse;yarn_weight;density;status\n"
         "x;180;60;150;1250;368.4;ok\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // One byte at a time splits the byte-order mark, each CRLF and each pair of quotes between
        // two feeds; 4096 bytes hold any of these inputs whole. The output must not depend on the
        // difference.
        for (const std::size_t chunk : {std::size_t{1}, std::size_t{4096}})
            EXPECT_EQ(RunLot(c.input, {PointDecimal, {}, {}}, chunk).output, c.output);
    }
}

// Without given separators the delimiter settles the number format, semicolons meaning decimal
// commas and commas decimal points. Tabs settle nothing, so there the values themselves have to.
TEST(DensityLot, TheFileDecidesItsNumberFormat)
{
    struct Case {
        const char *name;
        std::string input;
        std::optional<Separators> given;
        // Density and status are joined by a space, so the text of a row without a density begins
        // with that space.
        std::vector<std::string> statuses; // density and status of each row
    };
    const std::string tabHeader = "package_diameter\ttube_diameter\ttraverse\tyarn_weight\n";
    // In the first tab case "180" and "1250" fit both formats, so the first row waits until
    // "180,5" settles on the comma; its density is then written as 368,4. "1,250" alone could be
    // 1.25 or 1250. With the point as default it is 1250 and gives 368.4; as 1.25 it would give
    // 0,4.
    const std::vector<Case> cases = {
        {"semicolons: decimal commas",
         "package_diameter;tube_diameter;traverse;yarn_weight\n180,5;60;150;1250\n"
         "180.5;60;150;1250\n180;60;150;1.250\n",
         {},
         {"366,1 ok", " invalid: package_diameter '180.5'", "368,4 ok"}},
        {"commas: decimal points",
         CylindricalHeader + "180.5,60,150,\"1,250\"\n\"180,5\",60,150,1250\n",
         {},
         {"366.1 ok", " invalid: package_diameter '180,5'"}},
        {"a given separator wins",
         "package_diameter;tube_diameter;traverse;yarn_weight\n180.5;60;150;1250\n",
         PointDecimal,
         {"366.1 ok"}},
        {"tabs: the first value that shows it decides, for the rows before too",
         tabHeader + "180\t60\t150\t1250\n180,5\t60\t150\t1.250\n",
         {},
         {"368,4 ok", "366,1 ok"}},
        {"tabs: values that leave it open take a point",
         tabHeader + "180\t60\t150\t1,250\n",
         {},
         {"368.4 ok"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::size_t chunk : {std::size_t{3}, std::size_t{4096}}) {
            const LotRun run = RunLot(c.input, {c.given, {}, {}}, chunk);
            const auto records = Records(run.output);
            // The header adds one record, so the status at i belongs to record i + 1. ASSERT stops
            // here on a wrong count, before the loop could index past the records.
            ASSERT_EQ(records.size(), c.statuses.size() + 1);
            for (std::size_t i = 0; i < c.statuses.size(); ++i) {
                const auto &row = records[i + 1];
                EXPECT_EQ(row.at(row.size() - 2) + " " + row.back(), c.statuses[i]);
            }
        }
    }
}

TEST(DensityLot, AnUnterminatedQuoteStopsTheLotAtItsRow)
{
    // The blank line between the two rows is not counted, so the row with the open quote is row 3,
    // although it stands on the fifth line of the file.
    const std::string rows = "180,60,150,1250\n\n180,60,150,1000\n";
    std::string output;
    DensityLot lot({PointDecimal, {}, {}}, [&output](std::string_view bytes) { output += bytes; });
    try {
        // The open quote would take in the good row behind it as well, up to the end of the input.
        // Either feed or finish may report it, so both stand in the try block.
        lot.feed(CylindricalHeader + rows + "\"180,60,150,1250\n180,60,150,1250\n");
        lot.finish();
        ADD_FAILURE() << "the rest of the file was taken as one cell";
    } catch (const LotError &error) {
        EXPECT_EQ(std::string(error.what()), "unterminated quote in row 3");
    }
    // Three records are the header and the two rows before the open quote; an error does not take
    // back what came before it.
    EXPECT_EQ(Records(output).size(), 3u) << "the rows before it are written";

    // An open quote in the header has an error type and a message of its own, as there is no row
    // number to name.
    DensityLot header({PointDecimal, {}, {}}, [](std::string_view) {});
    try {
        header.feed("\"package_diameter,tube_diameter,traverse,yarn_weight\n" + rows);
        header.finish();
        ADD_FAILURE() << "a header with an open quote was taken";
    } catch (const LotHeaderError &error) {
        EXPECT_EQ(std::string(error.what()), "unterminated quote in the header");
    }
}

TEST(DensityLot, EveryLineIsAccountedFor)
{
    // The quoted cell is not a number and the last row has two cells of four, which makes both
    // invalid, but they still count as rows. The four blank lines are an empty one before the
    // header, an empty one after the first row, one of spaces and one of commas only.
    const std::string input = "\r\n" + CylindricalHeader +
                              "180,60,150,1250\r\n\r\n  \n,,,\n"
                              "\"two\nlines\",60,150,1250\n180,60\n";
    const LotRun run = RunLot(input);
    // Lines in: 8 (the quoted cell holds one line end). Out: the header, three
    // rows and four blank lines skipped.
    EXPECT_EQ(run.summary.rows, 3u);
    EXPECT_EQ(run.summary.blankLines, 4u);
    EXPECT_EQ(run.summary.invalid, 2u);
    EXPECT_NE(FormatSummary(run.summary, PointDecimal).find("blank lines skipped: 4\n"),
              std::string::npos);
}

// Large lots are checked in batches on a second thread: every row still comes
// out once, in its place, with what the row gives on its own.
TEST(DensityLot, ALargeLotKeepsItsOrder)
{
    // The values run with periods of 151, 10, 97 and 2201, so rows far apart differ and a row
    // written in the wrong place would show.
    std::string input = CylindricalHeader;
    std::vector<std::string> rows;
    for (int i = 0; i < 50000; ++i) {
        rows.push_back(std::to_string(150 + i % 151) + "." + std::to_string(i % 10) + ",60," +
                       std::to_string(100 + i % 97) + "," + std::to_string(800 + i % 2201));
        input += rows.back() + "\n";
    }
    // Row 50001 is good and row 50002 opens a quote that never closes. The error must come only
    // after the rows before it have been written, including any still waiting in a batch.
    input += "180,60,150,1250\n\"unterminated,60,150,1250\n";
    std::string output;
    std::uint64_t handed = 0;
    DensityLot lot(
        {PointDecimal, {}, {}}, [&output](std::string_view bytes) { output += bytes; },
        [&handed](const LotRow &row) { EXPECT_EQ(row.number, ++handed); });
    try {
        for (std::size_t at = 0; at < input.size(); at += 4096)
            lot.feed(std::string_view(input).substr(at, 4096));
        lot.finish();
        ADD_FAILURE() << "the open quote was taken";
    } catch (const LotError &error) {
        EXPECT_EQ(std::string(error.what()), "unterminated quote in row 50002");
    }
    const auto records = Records(output);
    // The header and 50001 good rows are written. The row with the open quote is in neither the
    // output nor the count of rows handed over.
    ASSERT_EQ(records.size(), 50002u);
    EXPECT_EQ(handed, 50001u);
    // Each 997th row is run again as a lot of its own, 51 in all, and must give the same record.
    // Checking all 50000 this way would mean a new lot for each.
    for (std::size_t i = 0; i < rows.size(); i += 997) {
        const auto alone = Records(RunLot(CylindricalHeader + rows[i] + "\n").output);
        EXPECT_EQ(records[i + 1], alone.at(1)) << i;
    }
    EXPECT_EQ(records.back().at(4), "368.4");
}

// A reader that wants only the rows gets the same rows and summary without
// the CSV text being made: rows of every status, held rows of a file whose
// delimiter leaves the decimal separator open, short and long rows, enough of
// them to go through the second thread.
TEST(DensityLot, RowsWithoutOutputAreTheRowsWithIt)
{
    // A copy of a LotRow that owns its texts, so that the rows of two runs can be compared after
    // both lots are gone. The doubles are compared exactly, and since a NaN equals nothing, not
    // even itself, rows without a density must carry ordinary numbers.
    struct Handed {
        std::uint64_t number;
        std::vector<std::string> cells;
        RowStatus status;
        std::string statusText;
        std::string density;
        double densityValue;
        double shownValue;
        bool operator==(const Handed &) const = default;
    };
    // Runs the input with or without an output function; an empty DensityLot::Output means that no
    // CSV text is wanted. Separators and delimiter are left open, so the lot has to find both from
    // the tab-separated input.
    const auto run = [](std::string_view input, bool withOutput) {
        std::vector<Handed> rows;
        std::string output;
        const auto onRow = [&rows](const LotRow &row) {
            rows.push_back({row.number,
                            {row.cells.begin(), row.cells.end()},
                            row.status,
                            std::string(row.statusText),
                            std::string(row.density),
                            row.densityValue,
                            row.shownValue});
        };
        DensityLot lot(
            {std::nullopt, std::nullopt, DensityRange{300.0, 400.0}},
            withOutput ? DensityLot::Output([&output](std::string_view bytes) { output += bytes; })
                       : DensityLot::Output(),
            onRow);
        for (std::size_t at = 0; at < input.size(); at += 4093)
            lot.feed(input.substr(at, 4093));
        lot.finish();
        // Guards the comparison itself: the run with output must really have written something.
        EXPECT_EQ(output.empty(), !withOutput);
        return std::make_pair(rows, FormatSummary(lot.summary(), PointDecimal));
    };
    std::string input = "package_diameter\ttube_diameter\ttraverse\tyarn_weight\r\n";
    // The seven kinds of row take turns. "18O" ends in a letter and is invalid. The last kind is
    // the first with a decimal comma, so the six rows before it are held until "1500,5" settles
    // the format. The line of tabs behind it is blank and gets no row number, which is why 20000
    // rows are expected and not more.
    for (int i = 0; i < 20000; ++i) {
        switch (i % 7) {
        case 0:
            input += "180\t60\t150\t1250\r\n";
            break;
        case 1:
            input += "180\t180\t150\t1250\r\n";
            break;
        case 2:
            input += "18O\t60\t150\t1250\r\n";
            break;
        case 3:
            input += "180\t60\r\n";
            break;
        case 4:
            input += "180\t60\t150\t1250\textra\r\n";
            break;
        case 5:
            input += std::to_string(150 + i % 150) + "\t60\t150\t" + std::to_string(800 + i % 900) +
                     "\r\n";
            break;
        default:
            input += "\"180\"\t 60 \t150\t1500,5\r\n\t\t\t\r\n";
            break;
        }
    }
    const auto [withRows, withSummary] = run(input, true);
    const auto [withoutRows, withoutSummary] = run(input, false);
    ASSERT_EQ(withRows.size(), 20000u);
    EXPECT_TRUE(withRows == withoutRows);
    EXPECT_EQ(withSummary, withoutSummary);
}

TEST(DensityLot, AnOverlongHeaderStopsTheLotInOnePass)
{
    // Scanned once as it arrives, not again with every chunk.
    const std::string chunk = "package_diameter," + std::string(65536, 'x');
    // With the quote first, all the commas lie inside one open cell, and the error names the quote
    // and not the length. finish is never called, so feed itself has to stop the lot.
    for (const std::string &opening : {std::string(), std::string("\"")}) {
        DensityLot lot({PointDecimal, {}, {}}, [](std::string_view) {});
        try {
            lot.feed(opening);
            for (int i = 0; i < 200; ++i)
                lot.feed(chunk);
            ADD_FAILURE() << "a header of 13 MiB was taken";
        } catch (const LotHeaderError &error) {
            EXPECT_EQ(std::string(error.what()), opening.empty()
                                                     ? "a row longer than 8 MiB in the header"
                                                     : "unterminated quote in the header");
        }
    }
}

TEST(DensityLot, AnOverlongCellStopsTheLot)
{
    // One byte more than the limit; HostileCellsAreInvalidAndNothingIsLost has cells of exactly 1
    // MiB that are taken. The cell comes once plain and once in quotes, as the two are read in
    // different ways.
    const std::string cell(CsvReader::MaxCellBytes + 1, '7');
    for (const std::string &row : {"180,60,150," + cell + "\n", "\"" + cell + "\",60,150,1\n"}) {
        DensityLot lot({PointDecimal, {}, {}}, [](std::string_view) {});
        try {
            lot.feed(CylindricalHeader + "180,60,150,1250\n");
            for (std::size_t at = 0; at < row.size(); at += 65536)
                lot.feed(row.substr(at, 65536));
            lot.finish();
            ADD_FAILURE() << "a cell of more than 1 MiB was taken";
        } catch (const LotError &error) {
            EXPECT_EQ(std::string(error.what()), "a cell longer than 1 MiB in row 2");
        }
    }
}

// Lines without quotes are split by the reader itself, the others by libcsv:
// both must give the same cells. A quoted empty cell at the end sends a line
// to libcsv.
TEST(CsvReader, SplitsPlainLinesAsLibcsvDoes)
{
    // The lines hold what the two ways could treat differently: spaces and tabs around cells,
    // empty cells at the start, in the middle and at the end, and lines with nothing but blanks.
    // With a tab as delimiter the tabs inside them split cells instead of being trimmed.
    const std::vector<std::string> lines = {
        "a,b,c", " a , b ,c ", "a,,c,", ",", "  ", "", "\ta\t,b", "x y,z", "1.5,2;3", "a\tb,c",
    };
    for (const char delimiter : {',', ';', '\t'}) {
        std::string plain = "h\n";
        std::string quoted = "h\n";
        for (std::string line : lines) {
            if (delimiter != ',')
                std::ranges::replace(line, ',', delimiter);
            plain += line + "\n";
            quoted += line + delimiter + "\"\"\n";
        }
        auto viaLibcsv = Records(quoted, delimiter);
        for (auto &record : viaLibcsv) {
            // Takes off the quoted empty cell that was added to send the line to libcsv. The
            // header "h" has one cell and got none added, so it is left alone.
            if (record.size() > 1)
                record.pop_back();
        }
        auto viaReader = Records(plain, delimiter);
        // An empty line is no record to libcsv, a quoted cell makes it one.
        const auto blank = [](const std::vector<std::string> &record) {
            return std::ranges::all_of(record,
                                       [](const std::string &cell) { return cell.empty(); });
        };
        // Blank records go from both sides, since the two ways need not agree on whether such a
        // line is a record at all. What is left must match cell by cell.
        std::erase_if(viaLibcsv, blank);
        std::erase_if(viaReader, blank);
        EXPECT_EQ(viaReader, viaLibcsv) << "delimiter " << int(delimiter);
    }
}

TEST(DensityLot, AGivenDelimiterWins)
{
    // The given '|' is used for splitting the input and for the two added columns in the output
    // alike.
    const std::string input =
        "package_diameter|tube_diameter|traverse|yarn_weight\n180|60|150|1250\n";
    EXPECT_EQ(RunLot(input, {PointDecimal, '|', {}}).output,
              "package_diameter|tube_diameter|traverse|yarn_weight|density|status\n"
              "180|60|150|1250|368.4|ok\n");
}

TEST(DensityLot, MixedShapesFollowTheShapeColumn)
{
    // Nine input columns put density at index 9 and status at 10. The shape is read in any case,
    // so "Conical" is taken, but "cone" and an empty cell name no shape and make the row invalid.
    // The conical row gives 444.3, with its two cylindrical diameters left empty.
    const std::string input =
        "shape,package_diameter,tube_diameter,traverse,yarn_weight,max_package_diameter,"
        "min_package_diameter,max_tube_diameter,min_tube_diameter\n"
        "cylindrical,180,60,150,1250,,,,\n"
        "Conical,,,150,1500,200,160,72,52\n"
        "cone,180,60,150,1250,,,,\n"
        ",180,60,150,1250,,,,\n";
    const auto records = Records(RunLot(input).output);
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[1].at(9), "368.4");
    EXPECT_EQ(records[2].at(9), "444.3");
    EXPECT_EQ(records[3].at(10), "invalid: shape 'cone'");
    EXPECT_EQ(records[4].at(10), "invalid: shape ''");

    // A shape whose columns the header lacks is refused row by row.
    const auto cylindricalOnly =
        Records(RunLot("shape," + CylindricalHeader + "conical,180,60,150,1250\n").output);
    EXPECT_EQ(cylindricalOnly.at(1).back(), "invalid: shape 'conical'");
}

TEST(DensityLot, HeaderErrorsComeBeforeAnyOutput)
{
    struct Case {
        std::string header;
        std::string message;
    };
    // Column names are matched in any case, so "traverse" and "Traverse" clash. A header with no
    // column of either shape, such as "lot,id", is reported as a cylindrical one that lacks all
    // its columns, while one conical name is enough to ask for the conical set.
    const std::vector<Case> cases = {
        {"package_diameter,tube_diameter,yarn_weight,lot\n",
         "missing column 'traverse' for a cylindrical package"},
        {"max_package_diameter,min_package_diameter,traverse,max_tube_diameter,yarn_weight\n",
         "missing column 'min_tube_diameter' for a conical package"},
        {"lot,id\n", "missing columns 'package_diameter', 'tube_diameter', 'traverse', "
                     "'yarn_weight' for a cylindrical package"},
        {"package_diameter,tube_diameter,traverse,yarn_weight,Traverse\n",
         "column 'traverse' appears more than once"},
        {"package_diameter,tube_diameter,traverse,yarn_weight,max_package_diameter,"
         "min_package_diameter,max_tube_diameter,min_tube_diameter\n",
         "columns of both shapes and no 'shape' column to choose between them"},
    };
    for (const Case &c : cases) {
        std::string output;
        DensityLot lot({PointDecimal, {}, {}},
                       [&output](std::string_view bytes) { output += bytes; });
        try {
            // A good data row follows the header, so an empty output shows that the header is
            // judged before anything is written.
            lot.feed(c.header + "180,60,150,1250\n");
            lot.finish();
            ADD_FAILURE() << c.header << " was taken";
        } catch (const LotHeaderError &error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
        EXPECT_EQ(output, "");
    }
}

TEST(DensityLot, EmptyInputHasNoHeader)
{
    // Nothing at all, a byte-order mark alone and blank lines alone are no error: finish returns,
    // and hasHeader is how a caller tells such an input from a lot without rows.
    for (const std::string input : {"", "\xEF\xBB\xBF", "\n\r\n  \n"}) {
        std::string output;
        DensityLot lot({PointDecimal, {}, {}},
                       [&output](std::string_view bytes) { output += bytes; });
        lot.feed(input);
        lot.finish();
        EXPECT_FALSE(lot.hasHeader());
        EXPECT_EQ(output, "");
    }
}

TEST(DensityLot, HostileCellsAreInvalidAndNothingIsLost)
{
    const std::string megabyte(1 << 20, '7');
    // The literal is split after \0 because "\00" would be read as one octal escape, and the sv
    // suffix keeps the length, which a plain C string would end at the NUL.
    const std::string input = CylindricalHeader +
                              std::string("18\0"
                                          "0,60,150,1250\n"sv) +
                              "\xFF\xFE,60,150,1250\n" + "180,60,150," + megabyte + "\n" + "\"" +
                              megabyte + "\",60,150,1250\n" + "180,60,150," +
                              std::string(309, '9') + "\n" + "180,60,150,1250\n";
    const LotRun run = RunLot(input, {PointDecimal, {}, {}}, 65536);
    const auto records = Records(run.output);
    ASSERT_EQ(records.size(), 7u);
    // The cell itself comes through byte for byte. Only the status text changes it: the NUL is
    // shown as U+FFFD, and a value longer than 40 characters is cut there and ends in an ellipsis.
    EXPECT_EQ(records[1][0], std::string("18\0"
                                         "0"sv));
    EXPECT_EQ(records[1].back(), "invalid: package_diameter '18\xEF\xBF\xBD"
                                 "0'");
    EXPECT_EQ(records[2][0], "\xFF\xFE");
    // Bytes that are not UTF-8 are quoted as Windows-1252 reads them.
    EXPECT_EQ(records[2].back(), "invalid: package_diameter '\xC3\xBF\xC3\xBE'");
    // A million digits lie beyond even the extended range, where a field
    // would read 0: invalid. 309 digits lie beyond the double range only,
    // and overflow as in the window.
    const std::string quoted = std::string(40, '7') + "\xE2\x80\xA6'";
    EXPECT_EQ(records[3][3], megabyte);
    EXPECT_EQ(records[3].back(), "invalid: yarn_weight '" + quoted);
    EXPECT_EQ(records[4][0], megabyte);
    EXPECT_EQ(records[4].back(), "invalid: package_diameter '" + quoted);
    EXPECT_EQ(records[5].back(), "overflow");
    EXPECT_EQ(records[6].back(), "ok");
    EXPECT_EQ(run.summary.rows, 6u);
    // The NUL, the two stray bytes and the two cells of a million digits are the four invalid
    // rows. The 309 digits count as overflow, not as invalid.
    EXPECT_EQ(run.summary.invalid, 4u);
    EXPECT_EQ(run.summary.noResult, 0u);
    EXPECT_EQ(run.summary.overflow, 1u);
}

TEST(DensityLot, QuotingRoundTrips)
{
    // Each text could be damaged on the way: delimiters, quotes, a line end, outer spaces that a
    // plain cell would lose, an empty cell, and a NUL, for which the length 4 is given so that it
    // is part of the string.
    const std::vector<std::string> awkward = {
        "a,b", "a;b", "say \"x\"", "two\r\nlines",         " padded ",
        "\"",  "",    "plain",     std::string("nul\0", 4)};
    for (const char delimiter : {',', ';'}) {
        std::string header = "note" + std::string(1, delimiter) + "package_diameter" + delimiter +
                             "tube_diameter" + delimiter + "traverse" + delimiter + "yarn_weight\n";
        std::string input = header;
        for (const std::string &cell : awkward) {
            // The writer quotes the cell for the input, the lot reads and writes it again, and
            // Records reads the result. The text must survive all of these steps. The delimiter is
            // given throughout, so the awkward cells cannot affect its choice.
            CsvWriter writer(delimiter, false);
            writer.cell(input, cell);
            input += std::string(1, delimiter) + "180" + delimiter + "60" + delimiter + "150" +
                     delimiter + "1250\n";
        }
        const auto records =
            Records(RunLot(input, {PointDecimal, delimiter, {}}).output, delimiter);
        ASSERT_EQ(records.size(), awkward.size() + 1);
        for (std::size_t i = 0; i < awkward.size(); ++i)
            EXPECT_EQ(records[i + 1][0], awkward[i]) << i;
    }
}

TEST(DensityLot, RangeMarksShownDensitiesOutside)
{
    // 368.4 is shown for a density of 368.414...: in a range that ends at 368.4.
    const std::string input = CylindricalHeader + "180,60,150,1250\n180,60,150,1500\n"
                                                  "180,60,150,1000\n180,180,150,1\n";
    // The shown value is what is held against the range, and its ends belong to it: 368.414 is
    // above 368.4, but it is shown as 368.4 and is ok. The weight of 1500 gives 442.1, above the
    // range, and 1000 gives 294.7, below it. A row without a density is never out of range.
    const LotRun run = RunLot(input, {PointDecimal, {}, DensityRange{300.0, 368.4}});
    const auto records = Records(run.output);
    EXPECT_EQ(records[1].back(), "ok");
    EXPECT_EQ(records[2].at(4), "442.1");
    EXPECT_EQ(records[2].back(), "out of range");
    EXPECT_EQ(records[3].back(), "out of range");
    EXPECT_EQ(records[4].back(), "no result: no room for yarn");
    EXPECT_EQ(run.summary.outOfRange, 2u);
    EXPECT_FALSE(run.summary.allOk());
}

TEST(LotSummary, CountsEveryRowAndStatisticsOverEveryDensityInTheBandOrNot)
{
    // The arguments of add are the status, the density, the density as shown and the row number.
    // The densities are added out of order, so the rows named for minimum and maximum must come
    // from comparison and not from position.
    LotSummary summary;
    summary.range = DensityRange{250.0, 450.0};
    summary.add(RowStatus::Ok, 400.0, 400.0, 1);
    summary.add(RowStatus::NoResult, 0.0, 0.0, 2);
    summary.add(RowStatus::OutOfRange, 500.0, 500.0, 3);
    summary.add(RowStatus::Invalid, 0.0, 0.0, 4);
    summary.add(RowStatus::Ok, 300.0, 300.0, 5);
    summary.add(RowStatus::Overflow, 0.0, 0.0, 6);
    summary.add(RowStatus::OutOfRange, 200.0, 200.0, 7);
    // Over 400, 500, 300 and 200, as Python's statistics module gives them:
    // mean 350, sample SD 129.1; Cp = 200 / (6 SD) = 0.258, Cpk = (350 - 250) /
    // (3 SD) = 0.258.
    EXPECT_EQ(FormatSummary(summary, CommaDecimal, {"Cotton soft", {}}),
              "rows read: 7\nok: 2\nno result: 1\ninvalid: 1\noverflow: 1\nout of range: 2\n"
              "band: Cotton soft, 250,0 to 450,0 g/dm3\n"
              "densities: 4 of 7 rows (57,1 %)\n"
              "inside the band: 2 (50,0 %)\nbelow the band: 1 (25,0 %)\n"
              "above the band: 1 (25,0 %)\n"
              "mean: 350,0 g/dm3\nstandard deviation: 129,1 g/dm3\n"
              "coefficient of variation: 36,9 %\n"
              "minimum: 200,0 g/dm3 (row 7)\nmaximum: 500,0 g/dm3 (row 3)\n"
              "Cp (overall SD of the lot): 0,26\nCpk (overall SD of the lot): 0,26\n");
    // Without a range there is no line for rows out of range, and without densities a single line
    // stands in for the statistics. A lot without rows counts as all ok.
    EXPECT_EQ(FormatSummary(LotSummary{}, PointDecimal),
              "rows read: 0\nok: 0\nno result: 0\ninvalid: 0\noverflow: 0\nno densities\n");
    EXPECT_TRUE(LotSummary{}.allOk());
}

// A row left out for a known data error counts as read and in no figure: the
// 3.5 g/dm3 of a mistyped diameter neither widens the deviation nor counts as
// out of the band.
TEST(LotSummary, ExcludedRowsAreReadButInNoFigure)
{
    LotSummary summary;
    summary.range = DensityRange{250.0, 450.0};
    summary.add(RowStatus::Ok, 400.0, 400.0, 1);
    // exclude counts the row as read but takes no value. The row after it therefore still has
    // number 3, and the mean is (400 + 300) / 2 = 350.
    summary.exclude();
    summary.add(RowStatus::Ok, 300.0, 300.0, 3);
    EXPECT_EQ(summary.rows, 3u);
    EXPECT_EQ(summary.excluded, 1u);
    EXPECT_EQ(summary.densities, 2u);
    EXPECT_EQ(summary.outOfRange, 0u);
    // Both remaining rows are ok, yet an excluded row keeps the lot from being all ok.
    EXPECT_FALSE(summary.allOk());
    const std::string text = FormatSummary(summary, PointDecimal);
    EXPECT_EQ(text.substr(0, text.find("band: ")),
              "rows read: 3\nexcluded from the statistics: 1 (known data errors; not counted "
              "below)\nok: 2\nno result: 0\ninvalid: 0\noverflow: 0\nout of range: 0\n");
    EXPECT_NE(text.find("densities: 2 of 3 rows (66.7 %)\n"), std::string::npos) << text;
    EXPECT_NE(text.find("mean: 350.0 g/dm3\n"), std::string::npos) << text;
}

TEST(LotSummary, CapabilityFromTheBandAndTheOverallDeviation)
{
    constexpr double Open = std::numeric_limits<double>::infinity();
    // Densities 360, 366 and 372: mean 366, SD 6.
    struct Case {
        // An infinite end means that the band has no limit there. Cp and Cpk need both limits;
        // with one limit only Cpu or Cpl is given, and the values left empty here must be absent,
        // not zero.
        DensityRange range;
        std::optional<double> cp, cpk, cpu, cpl;
        const char *lines; // the summary's capability lines
    } const cases[] = {
        {{348.0, 390.0},
         42.0 / 36.0,
         1.0,
         {},
         {},
         "Cp (overall SD of the lot): 1.17\n"
         "Cpk (overall SD of the lot): 1.00\n"},
        {{-Open, 384.0}, {}, {}, 1.0, {}, "Cpu (overall SD of the lot): 1.00\n"},
        {{339.0, Open}, {}, {}, {}, 1.5, "Cpl (overall SD of the lot): 1.50\n"},
        // The mean outside the band gives a negative Cpk.
        {{370.0, 400.0},
         30.0 / 36.0,
         -4.0 / 18.0,
         {},
         {},
         "Cp (overall SD of the lot): 0.83\nCpk (overall SD of the lot): -0.22\n"},
    };
    for (const Case &c : cases) {
        LotSummary summary;
        summary.range = c.range;
        for (const double density : {360.0, 366.0, 372.0})
            summary.add(c.range.holds(density) ? RowStatus::Ok : RowStatus::OutOfRange, density,
                        density, 1);
        const Capability capability = CapabilityOf(summary);
        // Both must be present or both absent; only then are they compared, within 1e-12, as the
        // deviation is a rounded square root.
        const auto near = [](std::optional<double> got, std::optional<double> expected) {
            return got.has_value() == expected.has_value() &&
                   (!got || std::abs(*got - *expected) < 1e-12);
        };
        EXPECT_TRUE(near(capability.cp, c.cp)) << c.lines;
        EXPECT_TRUE(near(capability.cpk, c.cpk)) << c.lines;
        EXPECT_TRUE(near(capability.cpu, c.cpu)) << c.lines;
        EXPECT_TRUE(near(capability.cpl, c.cpl)) << c.lines;
        const std::string text = FormatSummary(summary, PointDecimal);
        EXPECT_TRUE(text.ends_with(c.lines)) << text;
    }

    // None without a band, nor without a spread to judge by.
    LotSummary unbanded;
    unbanded.add(RowStatus::Ok, 360.0, 360.0, 1);
    unbanded.add(RowStatus::Ok, 372.0, 372.0, 2);
    EXPECT_FALSE(CapabilityOf(unbanded).cp);
    EXPECT_EQ(FormatSummary(unbanded, PointDecimal).find("overall SD"), std::string::npos);
    // One density has no deviation, and two equal ones have a deviation of 0, by which nothing can
    // be divided. Each case gets a line that says why, in place of the figures.
    LotSummary flat;
    flat.range = DensityRange{350.0, 380.0};
    flat.add(RowStatus::Ok, 366.0, 366.0, 1);
    EXPECT_TRUE(FormatSummary(flat, PointDecimal)
                    .ends_with("capability: not worked out: fewer than two densities\n"));
    flat.add(RowStatus::Ok, 366.0, 366.0, 2);
    EXPECT_TRUE(FormatSummary(flat, PointDecimal)
                    .ends_with("capability: not worked out: the densities do not vary\n"));
}

TEST(LotSummary, BandsCountsAndPartReadingsInWords)
{
    constexpr double Open = std::numeric_limits<double>::infinity();
    EXPECT_EQ(BandText({350.0, Open}, PointDecimal), "350.0 g/dm3 or more, no upper limit");
    EXPECT_EQ(BandText({-Open, 400.0}, CommaDecimal), "up to 400,0 g/dm3, no lower limit");
    EXPECT_EQ(BandText({360.0, 372.0}, PointDecimal), "360.0 to 372.0 g/dm3");
    // Digits are grouped in threes with the second of the two separators, and only from 1000 on.
    EXPECT_EQ(CountText(0, PointDecimal), "0");
    EXPECT_EQ(CountText(999, PointDecimal), "999");
    EXPECT_EQ(CountText(1000, PointDecimal), "1,000");
    EXPECT_EQ(CountText(12345678, CommaDecimal), "12.345.678");

    // The second text handed to FormatSummary says why reading stopped. It comes right after the
    // number of rows read, so that nobody takes the counts below for the whole file.
    LotSummary summary;
    summary.add(RowStatus::Ok, 366.0, 366.0, 1);
    const std::string text =
        FormatSummary(summary, PointDecimal, {{}, "row 2: an unterminated quote"});
    EXPECT_TRUE(text.starts_with("rows read: 1\nreading stopped: row 2: an unterminated quote; "
                                 "the rest of the file was not read and is not counted\n"))
        << text;
}

TEST(LotSummary, TheExtremesNameTheFirstRowThatShowsThem)
{
    // Extremes are compared by the shown value. Row 2 has the smaller density, 368.41 against
    // 368.44, but both are shown as 368.4, so the earlier row 1 is named. Rows 3 and 4 are both
    // shown as 400.0, and row 3 stays the maximum.
    LotSummary summary;
    summary.add(RowStatus::Ok, 368.44, 368.4, 1);
    summary.add(RowStatus::Ok, 368.41, 368.4, 2);
    summary.add(RowStatus::Ok, 400.04, 400.0, 3);
    summary.add(RowStatus::Ok, 399.96, 400.0, 4);
    EXPECT_EQ(summary.minimumRow, 1u);
    EXPECT_EQ(summary.maximumRow, 3u);
    EXPECT_EQ(summary.minimum, 368.4);
}

} // namespace
} // namespace varlo::lot
