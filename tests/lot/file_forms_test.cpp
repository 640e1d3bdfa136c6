// The forms spreadsheet programs write a lot in: line ends, encodings, a
// delimiter line, the file's own column names. Every form is read through
// both the reader's own line splitter and libcsv alone, in chunks of several
// sizes, and must give the same records.
#include "lot/csv_reader.h"
#include "lot/lot.h"

#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace varlo::lot
{
namespace
{

using Records = std::vector<std::vector<std::string>>;

constexpr Separators PointDecimal{u'.', u','};

// Feeds the input in pieces of the given size, which must not be 0 or the loop would never end,
// and returns the records in the order they arrive. With parserOnly libcsv alone splits the input.
// The cells are copied into strings, so the records don't depend on how long the reader's views
// last.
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
    // Completes a last record that has no line end, such as "1,2" in "a,b\r1,2".
    reader.finish();
    return records;
}

// What a lot wrote and counted. rowsBeforeFinish is the count after the last piece was fed but
// before finish(), which tells whether rows were handed on as they arrived.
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
    // Has to be taken before finish(), which may still hand on rows held back; the whole summary
    // is taken after it.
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
    // An empty line is a record without cells, not one with a single empty cell, and a line end at
    // the very end opens no further record. In "\r\ra\r\r" the first two CRs are two empty lines,
    // the third ends "a" and the fourth is one more empty line.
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
        // Pieces of one byte part the CR from the LF of every CRLF, so the reader must remember
        // across calls that the LF belongs to a line end already seen. 4096 takes each input
        // whole.
        for (const std::size_t chunk : {1u, 2u, 3u, 5u, 4096u}) {
            SCOPED_TRACE(chunk);
            // Both ways are held to the same written-out records, so a mistake they share fails as
            // well.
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
        // Row 0 is "L0,150.0,60,150,800"; the differing cycles make rows that are lost or out of
        // order visible in the output.
        input += "L" + std::to_string(rows % 100) + "," + std::to_string(150 + rows % 151) + "." +
                 std::to_string(rows % 10) + ",60,150," + std::to_string(800 + rows % 2201) + "\r";
        ++rows;
    }
    const LotRun file = RunLot(input, 1024 * 1024, {PointDecimal, {}, {}});
    EXPECT_EQ(file.summary.rows, rows);
    EXPECT_EQ(file.summary.invalid, 0u);
    // A row takes about 22 bytes, so a 1 MiB chunk holds some 48,000 of them: about one chunk's
    // rows may still wait for finish(), but no more.
    EXPECT_GT(file.rowsBeforeFinish, rows - 50000) << "rows held back to the end";
    // 4093 and 777777 are no powers of two, so their cuts fall at other places in the rows than
    // those of 65536.
    for (const std::size_t chunk : {std::size_t{65536}, std::size_t{4093}, std::size_t{777777}}) {
        SCOPED_TRACE(chunk);
        const LotRun other = RunLot(input, chunk, {PointDecimal, {}, {}});
        EXPECT_EQ(other.summary.rows, rows);
        EXPECT_TRUE(other.output == file.output);
    }
    const Records written = Read(file.output, 65536, false);
    // The header and every row. It is an ASSERT because the next check indexes the second record.
    ASSERT_EQ(written.size(), rows + 1);
    // 800 g over pi/4 * (15² - 6²) * 15 = 2226.6 cm³ gives 359.3 g/dm³.
    EXPECT_EQ(written[1],
              (std::vector<std::string>{"L0", "150.0", "60", "150", "800", "359.3", "ok"}));
}

// UTF-8 text as UTF-16 of either byte order with its byte-order mark; the
// text holds no character beyond U+FFFF but the one surrogate pair given.
std::string Utf16(std::u16string_view text, bool bigEndian)
{
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    // Each unit becomes two bytes, ü (00FC) being FC 00 in little-endian order. A surrogate pair
    // is two units in the text already, so U+1F9F6 goes out as D83E and DDF6 with no special step.
    for (const char16_t unit : text) {
        const auto high = static_cast<char>(unit >> 8);
        const auto low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

// Each form, read through the line splitter and through libcsv alone, in
// chunks that split every mark, surrogate and line end somewhere.
TEST(CsvReader, ReadsEveryFileForm)
{
    // The delimiter and encoding are what the reader must report after finish(). The encoding
    // stays Utf8 for the Windows-1252 case too, whose bytes are not converted.
    struct Case {
        const char *name;
        std::string input;
        Records records;
        char delimiter;
        TextEncoding encoding = TextEncoding::Utf8;
    };
    // Tab-delimited with a comma inside a number, so a reader that preferred commas would split
    // 180,5.
    const std::u16string unicodeText =
        u"Name\tpackage_diameter\r\nK. M\u00FCller \U0001F9F6\t180,5\r\n";
    const Records unicodeRecords = {{"Name", "package_diameter"},
                                    {"K. M\xC3\xBCller \xF0\x9F\xA7\xB6", "180,5"}};
    // A surrogate alone and an odd last byte each become U+FFFD, the bytes EF BF BD, and the text
    // around them is kept. A sep= line is taken out of the records only when a delimiter is all
    // that follows the equals sign; otherwise it is the header and the delimiter is found as in
    // any other file.
    const std::vector<Case> cases = {
        {"UTF-16LE with its mark, tab-delimited", Utf16(unicodeText, false), unicodeRecords, '\t',
         TextEncoding::Utf16LE},
        {"UTF-16BE with its mark", Utf16(unicodeText, true), unicodeRecords, '\t',
         TextEncoding::Utf16BE},
        {"UTF-16 with a surrogate alone and an odd byte at the end",
         Utf16(u"a,b\n\xD800x,y", false) + "z",
         {{"a", "b"}, {"\xEF\xBF\xBDx", "y\xEF\xBF\xBD"}},
         ',',
         TextEncoding::Utf16LE},
        {"sep=; names the delimiter of a file of commas",
         "sep=;\r\na,b;c\r\n1;2\r\n",
         {{"a,b", "c"}, {"1", "2"}},
         ';'},
        {"SEP=| in capitals, with a CR alone", "SEP=|\ra;b|c\r", {{"a;b", "c"}}, '|'},
        {"sep= with more on its line is a header",
         "sep=;x,y\n1,2\n",
         {{"sep=;x", "y"}, {"1", "2"}},
         ','},
        {"sep= naming no delimiter is a header", "sep=a\n1\n", {{"sep=a"}, {"1"}}, ','},
        {"sep= with a UTF-8 mark before it", "\xEF\xBB\xBFsep=\t\na,b\tc\n", {{"a,b", "c"}}, '\t'},
        {"sep= alone", "sep=;", {}, ';'},
        {"Windows-1252 passes through byte for byte",
         "Name;Gewicht\nM\xFCller;1\n",
         {{"Name", "Gewicht"}, {"M\xFCller", "1"}},
         ';'},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Three bytes cut the two-byte units of UTF-16 in the middle, one byte cuts everything,
        // and 4096 cuts nothing.
        for (const std::size_t chunk : {1u, 3u, 4096u}) {
            for (const bool parserOnly : {false, true}) {
                SCOPED_TRACE(std::to_string(chunk) + (parserOnly ? " libcsv" : " splitter"));
                Records records;
                // Built here rather than through Read(), which keeps its reader to itself, while
                // the delimiter and encoding are asked for below.
                CsvReader reader([&records](const std::vector<std::string_view> &cells) {
                    records.emplace_back(cells.begin(), cells.end());
                });
                reader.setParserOnly(parserOnly);
                for (std::size_t at = 0; at < c.input.size(); at += chunk)
                    reader.feed(std::string_view(c.input).substr(at, chunk));
                reader.finish();
                EXPECT_EQ(records, c.records);
                // Asked after finish(), since only the end of the input shows that nothing more
                // follows "sep=;" on its line.
                EXPECT_EQ(reader.delimiter(), c.delimiter);
                EXPECT_EQ(reader.encoding(), c.encoding);
            }
        }
    }
}

TEST(DensityLot, WritesEachFormBackAsItCame)
{
    struct Case {
        const char *name;
        std::string input;
        std::string output;
    };
    // Delimiter, line ends and cells come back as they were, with density and status added. A row
    // that can't be read stays in the output with an empty density. In the last case the cell
    // keeps its byte B2, while the status quotes the same character in UTF-8 as C2 B2, so one line
    // holds both encodings.
    const std::vector<Case> cases = {
        {"UTF-16 comes back as UTF-8 with its mark",
         Utf16(
             u"package_diameter\ttube_diameter\ttraverse\tyarn_weight\r\n180,0\t60\t150\t1250\r\n",
             false),
         "\xEF\xBB\xBFpackage_diameter\ttube_diameter\ttraverse\tyarn_weight\tdensity\tstatus\r\n"
         "180,0\t60\t150\t1250\t368,4\tok\r\n"},
        {"the sep= line is kept",
         "sep=;\r\npackage_diameter;tube_diameter;traverse;yarn_weight\r\n180,0;60;150;1250\r\n",
         "sep=;\r\npackage_diameter;tube_diameter;traverse;yarn_weight;density;status\r\n"
         "180,0;60;150;1250;368,4;ok\r\n"},
        {"a lone 0 opens no thousands group: 0.125 in a ; file is invalid",
         "package_diameter;tube_diameter;traverse;yarn_weight\n180;60;150;0.125\n",
         "package_diameter;tube_diameter;traverse;yarn_weight;density;status\n"
         "180;60;150;0.125;;invalid: yarn_weight '0.125'\n"},
        {"Windows-1252 cells pass through, quoted in a status as Windows-1252",
         "Name;package_diameter;tube_diameter;traverse;yarn_weight\nM\xFCller;180;60;150;1\xB2\n",
         "Name;package_diameter;tube_diameter;traverse;yarn_weight;density;status\n"
         "M\xFCller;180;60;150;1\xB2;;invalid: yarn_weight '1\xC2\xB2'\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::size_t chunk : {1u, 4096u})
            EXPECT_EQ(RunLot(c.input, chunk).output, c.output);
    }
}

TEST(LotSummary, NamesTheEncodingWhereItMattersToAMessage)
{
    const std::string header = "package_diameter;tube_diameter;traverse;yarn_weight\n";
    // Runs the input in a single piece and returns the summary's text.
    const auto summary = [](std::string_view input) {
        return FormatSummary(RunLot(input, 4096).summary, PointDecimal);
    };
    // Rows are counted from the first one below the header: the byte B2 is on the third line of
    // the input and is reported as row 2.
    const std::string legacy = "encoding: not UTF-8 from row 2; cells passed through byte for "
                               "byte, quoted in statuses as Windows-1252\n";
    EXPECT_NE(summary(header + "180;60;150;1250\n180;60;150;1\xB2\n").find(legacy),
              std::string::npos);
    // Legacy text no status quotes does not matter to any message.
    EXPECT_EQ(summary("Gr\xF6\xDF"
                      "e;" +
                      header.substr(0, header.size() - 1) + "\nM\xFC;180;60;150;1250\n")
                  .find("encoding"),
              std::string::npos);
    // A header without any rows is enough for the encoding to be named.
    EXPECT_NE(summary(Utf16(u"package_diameter,tube_diameter,traverse,yarn_weight\n", true))
                  .find("encoding: UTF-16BE, written as UTF-8\n"),
              std::string::npos);
}

TEST(LotColumns, TheFileMayNameTheColumnsItsOwnWay)
{
    const std::vector<ColumnName> german = {
        {"package_diameter", "Wickeldurchmesser"},
        {"tube_diameter", "H\xC3\xBClsendurchmesser"},
        {"traverse", "Hub"},
        {"yarn_weight", "Garngewicht"},
    };
    struct Case {
        const char *name;
        std::string header;
        std::vector<ColumnName> names;
        std::string error; // empty when the header is taken
    };
    // Names are compared after decoding and without regard to case: FC matches the given C3 BC,
    // and HUB matches Hub. In the last case the given "d" takes column D, although a column called
    // package_diameter stands before it.
    const std::vector<Case> cases = {
        {"German names, given", "Wickeldurchmesser;H\xC3\xBClsendurchmesser;Hub;Garngewicht",
         german, ""},
        {"German names in Windows-1252", "Wickeldurchmesser;H\xFClsendurchmesser;HUB;Garngewicht",
         german, ""},
        {"German names, not given",
         "Wickeldurchmesser;H\xC3\xBClsendurchmesser;Hub;Garngewicht",
         {},
         "missing columns 'package_diameter', 'tube_diameter', 'traverse', 'yarn_weight' for a "
         "cylindrical package"},
        {"a given name the header lacks",
         "Wickeldurchmesser;tube_diameter;traverse;yarn_weight",
         {{"package_diameter", "Wickel"}},
         "missing column 'Wickel' (for 'package_diameter') for a cylindrical package"},
        {"a given name wins over the usual one",
         "package_diameter;D;tube_diameter;traverse;yarn_weight",
         {{"package_diameter", "d"}},
         ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> cells;
        // Splits at each semicolon. In "a;b" the cells start at 0 and 2, then the position becomes
        // 4, past the size of 3, and the loop ends. The <= lets a header ending in a semicolon
        // yield its last, empty cell.
        for (std::size_t at = 0; at <= c.header.size();) {
            const std::size_t end = std::min(c.header.find(';', at), c.header.size());
            cells.push_back(c.header.substr(at, end - at));
            at = end + 1;
        }
        // Made only once all cells are in place, since a growing vector moves its strings and
        // would leave earlier views dangling.
        const std::vector<std::string_view> views(cells.begin(), cells.end());
        try {
            const LotColumns columns(views, c.names);
            // Reached only when the header was taken, so a case that expects an error fails here.
            // A header refused against expectation fails in the handler, where its message is
            // compared with the empty one.
            EXPECT_EQ(c.error, "");
            const std::span<const std::size_t> found = columns.columnsOf(Shape::Cylindrical);
            // The first index is the package diameter's: 1 where the given name points to D, 0 in
            // the other headers that are taken.
            EXPECT_EQ(found[0], c.header.starts_with("package_diameter;D") ? 1u : 0u);
        } catch (const LotHeaderError &error) {
            EXPECT_EQ(error.what(), c.error);
        }
    }
    // Through a whole lot.
    const LotRun run =
        RunLot("Wickeldurchmesser;H\xFClsendurchmesser;Hub;Garngewicht\n180;60;150;1250\n", 5,
               {std::nullopt, std::nullopt, std::nullopt, german});
    // The pieces of five bytes cut the header's names apart. It is still matched, and written back
    // under the file's own names.
    EXPECT_EQ(run.output, "Wickeldurchmesser;H\xFClsendurchmesser;Hub;Garngewicht;density;status\n"
                          "180;60;150;1250;368,4;ok\n");
}

TEST(ColumnName, ReadsNeededEqualsHeader)
{
    // The text is split at its first equals sign, so "a=b" stays whole as a header. Spaces around
    // both parts are dropped and the needed name is put in lower case, while the header keeps its
    // case and inner spaces. An unknown or empty name, an empty header or a missing equals sign
    // gives nothing.
    const std::vector<std::pair<std::string, std::optional<ColumnName>>> cases = {
        {"package_diameter=Wickeldurchmesser", ColumnName{"package_diameter", "Wickeldurchmesser"}},
        {" Yarn_Weight = Garn gewicht ", ColumnName{"yarn_weight", "Garn gewicht"}},
        {"shape=Form", ColumnName{"shape", "Form"}},
        {"min_tube_diameter=a=b", ColumnName{"min_tube_diameter", "a=b"}},
        {"package_diameter=", std::nullopt},
        {"package_diameter", std::nullopt},
        {"diameter=D", std::nullopt},
        {"=D", std::nullopt},
    };
    for (const auto &[text, name] : cases)
        EXPECT_EQ(ColumnNameFrom(text), name) << text;
}

} // namespace
} // namespace varlo::lot
