// varlo-density as a user runs it: arguments in, standard output, standard
// error and exit status out.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include "tests/worked_examples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>

#if defined(Q_OS_UNIX)
#include <sys/stat.h>
#include <sys/types.h>
#endif
#include <vector>

namespace
{

// What a finished run left behind. The -1 matches none of the exit codes expected here (0, 1 and
// 2), and out stays empty when standard output was redirected to a file.
struct Outcome {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the command once to its end: set up the environment, start, feed the input, close it, wait,
// then collect. The EXPECT checks record a failure without leaving the function, so the caller
// gets an Outcome even from a run that did not start or finish.
Outcome RunCommand(const QStringList &arguments, const QByteArray &input = {},
                   const QString &locale = QStringLiteral("C.UTF-8"),
                   const QString &standardOutput = {})
{
    QProcess process;
    if (!standardOutput.isEmpty())
        process.setStandardOutputFile(standardOutput);
    // LC_ALL outranks LANG and the other LC_ variables, so the locale of whoever runs the tests
    // has no influence. It must be set before the start, as the child takes its environment then.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), locale);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(VARLO_DENSITY), arguments);
    EXPECT_TRUE(process.waitForStarted());
    process.write(input);
    // Without the end of input a command reading "-" would wait for more until the time limit.
    // Closing takes effect after the data already written has gone out, and it also gives an empty
    // input its end.
    process.closeWriteChannel();
    // Waiting also keeps the pipes moving, so a large input and output do not block each other.
    // The limit is one minute, in milliseconds.
    EXPECT_TRUE(process.waitForFinished(60000));
    // A crash has no meaningful exit code, so the way the process ended is checked apart from its
    // code.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    return {process.exitCode(), process.readAllStandardOutput().toStdString(),
            process.readAllStandardError().toStdString()};
}

// One command line with the exact texts expected on both streams, line ends included; an empty
// string demands silence on that stream.
struct SingleCase {
    QStringList arguments;
    int exitCode;
    std::string out;
    std::string err;
};

// Runs each case with an empty standard input. The trace names arguments and locale, because a
// failure in this shared loop would otherwise not tell which case it came from.
void ExpectCases(const std::vector<SingleCase> &cases, const QString &locale)
{
    for (const SingleCase &c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString() + " in " + locale.toStdString());
        const Outcome outcome = RunCommand(c.arguments, {}, locale);
        EXPECT_EQ(outcome.exitCode, c.exitCode);
        EXPECT_EQ(outcome.out, c.out);
        EXPECT_EQ(outcome.err, c.err);
    }
}

// A worked example as the command's arguments for one package.
template <typename Example> QStringList WorkedArguments(const char *shape)
{
    QStringList arguments{QString::fromLatin1(shape)};
    // The length is passed along because a string view need not end in a null character.
    for (std::u16string_view text : Example::texts)
        arguments << QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
    return arguments;
}

// Follows messages about a wrong command line. Failures of the calculation, the lot or a file come
// without it, so the expected texts also fix which kind of error was reported.
const std::string Usage = "Try 'varlo-density --help' for more information.\n";

// Exit code 0 goes with a density, 1 with readable values that give none, 2 with arguments that
// cannot be used. For 180, 60, 150 and 1250 the yarn fills 3.393 dm3, which gives 368.4. The name
// of the shape is accepted with a capital, and --decimal-separator changes both the reading of
// "1.250,0" and the answer, "368,4".
TEST(Command, SinglePackagesWithAPointAsDecimalSeparator)
{
    ExpectCases(
        {
            {WorkedArguments<varlo::CylindricalWorkedExample>("cylindrical"), 0,
             varlo::ShownText<varlo::CylindricalWorkedExample>() + "\n", ""},
            {{"cylindrical", "152.9", "60", "155", "1129.6"}, 0, "469.1\n", ""},
            {{"cylindrical", "180", "", "150", "1,250"}, 0, "327.5\n", ""},
            {WorkedArguments<varlo::ConicalWorkedExample>("conical"), 0,
             varlo::ShownText<varlo::ConicalWorkedExample>() + "\n", ""},
            {{"conical", "200.5", "169.8", "145", "68", "50", "1553.1"}, 0, "442.0\n", ""},
            {{"conical", "100", "100", "150", "110", "10", "1000"}, 0, "1524.8\n", ""},
            {{"cylindrical", "180", "180", "150", "1250"},
             1,
             "",
             "varlo-density: no room for yarn\n"},
            // A window would take -5 and find no room for yarn; no package
            // has a negative diameter.
            {{"cylindrical", "-5", "60", "150", "1250"},
             2,
             "",
             "varlo-density: PACKAGE: invalid number '-5'\n" + Usage},
            {{"cylindrical", "180", "60", "150", "0"}, 1, "", "varlo-density: no yarn weight\n"},
            {{"conical", "80", "60", "150", "110", "90", "1000"},
             1,
             "",
             "varlo-density: no room for yarn\n"},
            {{"cylindrical", "10000000000000", "", "10000000000000", "1"},
             1,
             "",
             "varlo-density: Floating point overflow\n"},
            {{"cylindrical", "180", "60", "150", QString(309, u'9')},
             1,
             "",
             "varlo-density: Floating point overflow\n"},
            {{"cylindrical", "12a", "60", "150", "1250"},
             2,
             "",
             "varlo-density: PACKAGE: invalid number '12a'\n" + Usage},
            {{"conical", "200", "160", "1.2.3", "72", "52", "1500"},
             2,
             "",
             "varlo-density: TRAVERSE: invalid number '1.2.3'\n" + Usage},
            // A comma that stands where no thousands separator can is no
            // thousands separator: never 1805.
            {{"cylindrical", "180,5", "60", "150", "1250"},
             2,
             "",
             "varlo-density: PACKAGE: invalid number '180,5'\n" + Usage},
            {{"Cylindrical", "180", "60", "150", "1250"}, 0, "368.4\n", ""},
            {{"--decimal-separator", ",", "cylindrical", "180", "60", "150", "1.250,0"},
             0,
             "368,4\n",
             ""},
        },
        QStringLiteral("C.UTF-8"));
}

// The locale sets the notation of arguments and answer together: "1.553,1" is 1553.1 and the
// result has a comma. In the last case --decimal-separator overrules the locale for both.
TEST(Command, SinglePackagesInACommaDecimalLocale)
{
    ExpectCases(
        {
            {{"cylindrical", "180", "60", "150", "1250"}, 0, "368,4\n", ""},
            {{"cylindrical", "152,9", "60", "155", "1129,6"}, 0, "469,1\n", ""},
            {{"conical", "200,5", "169,8", "145", "68", "50", "1.553,1"}, 0, "442,0\n", ""},
            // A point separates thousands here, but only in groups of three:
            // 152.9 is no 1529.
            {{"cylindrical", "152.9", "60", "155", "1129.6"},
             2,
             "",
             "varlo-density: PACKAGE: invalid number '152.9'\n" + Usage},
            {{"cylindrical", "1,2,3", "60", "155", "1129"},
             2,
             "",
             "varlo-density: PACKAGE: invalid number '1,2,3'\n" + Usage},
            {{"--decimal-separator", ".", "conical", "200", "160", "150", "72", "52", "1500"},
             0,
             "444.3\n",
             ""},
        },
        QStringLiteral("de_DE.UTF-8"));
}

// Standard input is empty here, which as a lot would give "no header row". That the cases with "-"
// report their option instead shows that the arguments are checked before the lot is read. A file
// that cannot be opened also exits with 2, but without the usage hint.
TEST(Command, UsageErrorsExitWithTwo)
{
    ExpectCases(
        {
            {{}, 2, "", "varlo-density: no CSV file or package given\n" + Usage},
            {{"cylindrical", "180", "60", "150"},
             2,
             "",
             "varlo-density: cylindrical takes 4 values: PACKAGE TUBE TRAVERSE YARN\n" + Usage},
            {{"--summary", "cylindrical", "180", "60", "150", "1250"},
             2,
             "",
             "varlo-density: --summary is for a CSV file, not a single package\n" + Usage},
            {{"--decimal-separator", ";", "cylindrical", "180", "60", "150", "1250"},
             2,
             "",
             "varlo-density: --decimal-separator takes '.' or ','\n" + Usage},
            {{"--range", "450:350", "-"},
             2,
             "",
             "varlo-density: --range takes LOW:HIGH, two numbers with LOW not above HIGH\n" +
                 Usage},
            {{"--delimiter", "ab", "-"},
             2,
             "",
             "varlo-density: --delimiter takes one punctuation character or 'tab'\n" + Usage},
            {{"--frobnicate", "-"},
             2,
             "",
             "varlo-density: unrecognized option '--frobnicate'\n" + Usage},
            {{"-x", "-"}, 2, "", "varlo-density: invalid option -- 'x'\n" + Usage},
            {{"-", "--range"},
             2,
             "",
             "varlo-density: option '--range' requires an argument\n" + Usage},
            {{"a.csv", "b.csv"}, 2, "", "varlo-density: one CSV file at a time\n" + Usage},
            {{"/nonexistent/lot.csv"},
             2,
             "",
             "varlo-density: '/nonexistent/lot.csv': No such file or directory\n"},
        },
        QStringLiteral("C.UTF-8"));
    for (const char *option : {"--help", "--help-all", "--version"}) {
        const Outcome outcome = RunCommand({option});
        EXPECT_EQ(outcome.exitCode, 0) << option;
        // Comparing with a std::string compares the characters, where two char pointers would
        // compare addresses. The version is matched up to its major number, so a new minor version
        // does not break the test.
        EXPECT_TRUE(outcome.out.starts_with(option == std::string("--version") ? "varlo-density 1."
                                                                               : "Usage: "))
            << outcome.out;
        EXPECT_EQ(outcome.err, "");
    }
}

// The same lot must give the same output from a pipe and from a file, with the options before or
// after its name.
TEST(Command, LotFromStandardInputAndFromAFile)
{
    const QByteArray lot = "lot;package_diameter;tube_diameter;traverse;yarn_weight\r\n"
                           "A;180;60;150;1250\r\n"
                           "A;180;60;150;1500\r\n"
                           "A;180;180;150;1250\r\n";
    // The lot keeps its semicolons and CRLF line ends and gains two columns. 1500 g in 3.393 dm3
    // are 442,1, above the limit of 440, so that row keeps its density but is out of range. The
    // row whose tube equals its package has an empty density and the reason in its status.
    const std::string expected =
        "lot;package_diameter;tube_diameter;traverse;yarn_weight;density;status\r\n"
        "A;180;60;150;1250;368,4;ok\r\n"
        "A;180;60;150;1500;442,1;out of range\r\n"
        "A;180;180;150;1250;;no result: no room for yarn\r\n";
    const std::string summary =
        "rows read: 3\nok: 1\nno result: 1\ninvalid: 0\noverflow: 0\n"
        "out of range: 1\nband: 350,0 to 440,0 g/dm3\ndensities: 2 of 3 rows (66,7 %)\n"
        "inside the band: 1 (50,0 %)\nbelow the band: 0 (0,0 %)\nabove the band: 1 (50,0 %)\n"
        "mean: 405,3 g/dm3\nstandard deviation: 52,1 g/dm3\n"
        "coefficient of variation: 12,9 %\n"
        "minimum: 368,4 g/dm3 (row 1)\nmaximum: 442,1 g/dm3 (row 2)\n"
        "Cp (overall SD of the lot): 0,29\nCpk (overall SD of the lot): 0,22\n";
    // The range is an argument and so follows the locale: in German "440,0" is 440. One row out of
    // range and one without result make the exit code 1, although the lot was read to its end.
    const Outcome piped =
        RunCommand({"--summary", "--range", "350:440,0", "-"}, lot, "de_DE.UTF-8");
    EXPECT_EQ(piped.exitCode, 1);
    EXPECT_EQ(piped.out, expected);

    QTemporaryDir directory;
    const QString path = directory.filePath(QStringLiteral("lot.csv"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(lot);
    // Closing writes out what QFile still buffers; the command must find the whole lot when it
    // opens the path.
    file.close();
    // Options may follow the file; no progress line reaches a pipe.
    const Outcome fromFile =
        RunCommand({path, "--range", "350:440", "--summary"}, {}, "de_DE.UTF-8");
    EXPECT_EQ(fromFile.exitCode, 1);
    EXPECT_EQ(fromFile.out, expected);
    EXPECT_EQ(fromFile.err, piped.err);

    // Cutting the lot before its second row leaves the header and the one good row. With no row to
    // complain about the exit code is 0, and without --summary standard error stays empty.
    const Outcome allOk =
        RunCommand({"--decimal-separator", ",", "-"}, lot.left(lot.indexOf("A;180;60;150;1500")));
    EXPECT_EQ(allOk.exitCode, 0);
    EXPECT_EQ(allOk.err, "");
}

// The header has to be read and accepted before the first byte goes out, so that a lot of the
// wrong shape leaves standard output empty.
TEST(Command, InputErrorsComeBeforeAnyOutput)
{
    struct Case {
        QByteArray input;
        std::string err;
    };
    // A UTF-8 byte order mark followed by an empty line is no header either: the mark does not
    // count as content.
    const std::vector<Case> cases = {
        {"lot,package_diameter,traverse,yarn_weight\nA,180,150,1250\n",
         "varlo-density: standard input: missing column 'tube_diameter' for a cylindrical "
         "package\n"},
        {"", "varlo-density: standard input: no header row\n"},
        {"\xEF\xBB\xBF\r\n", "varlo-density: standard input: no header row\n"},
    };
    for (const Case &c : cases) {
        const Outcome outcome = RunCommand({"-"}, c.input);
        EXPECT_EQ(outcome.exitCode, 2);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, c.err);
    }
    // A header without rows is a valid, empty lot: the two new columns are still added and the
    // exit code is 0.
    const Outcome headerOnly =
        RunCommand({"--summary", "-"}, "package_diameter,tube_diameter,traverse,yarn_weight\n");
    EXPECT_EQ(headerOnly.exitCode, 0);
    EXPECT_EQ(headerOnly.out,
              "package_diameter,tube_diameter,traverse,yarn_weight,density,status\n");
}

TEST(Command, TheExampleLotRuns)
{
    // The example is searched for typical pieces instead of being compared in full, so its other
    // rows may change without touching these checks.
    const Outcome outcome =
        RunCommand({"--summary", "--range", "350:450", VARLO_EXAMPLES "/lot.csv"});
    EXPECT_EQ(outcome.exitCode, 1) << "the example shows some odd rows";
    EXPECT_NE(outcome.out.find(",ok\n"), std::string::npos);
    EXPECT_NE(outcome.out.find(",invalid: "), std::string::npos);
    EXPECT_NE(outcome.err.find("rows read: "), std::string::npos);

    // Every density counts, in the band or out of it: over all 13 the SD is
    // 27.3 (Python's statistics.stdev over the densities the CSV shows gives
    // 27.29), where the 9 inside the band alone would give 1.2.
    const Outcome banded =
        RunCommand({"--summary", "--range", "360:372", VARLO_EXAMPLES "/lot.csv"});
    // The line ends on both sides make each text match a whole line. The numbers hang together: 13
    // of 18 rows are 72.2 %, 2 of 13 densities are 15.4 %, and 2 below plus 2 above are the 4 out
    // of range.
    for (const char *line :
         {"\nout of range: 4\n", "\ndensities: 13 of 18 rows (72.2 %)\n",
          "\nbelow the band: 2 (15.4 %)\n", "\nabove the band: 2 (15.4 %)\n",
          "\nstandard deviation: 27.3 g/dm3\n", "\ncoefficient of variation: 7.3 %\n",
          "\nminimum: 347.9 g/dm3 (row 8)\n", "\nmaximum: 462.0 g/dm3 (row 13)\n"})
        EXPECT_NE(banded.err.find(line), std::string::npos) << line << banded.err;
}

// Header of a comma-separated lot. It ends in a line end so that rows can be appended directly.
const QByteArray Cylindrical = "package_diameter,tube_diameter,traverse,yarn_weight\n";

// The notation of a lot comes from the lot and not from the locale, so a file gives the same
// result on differently set up machines. Arguments follow the locale instead.
TEST(Command, ALotReadsTheSameWhoeverRunsIt)
{
    // Semicolons between the cells leave the comma free as decimal separator: "180,5" is 180.5
    // even under C.UTF-8. The yarn then fills 3.414 dm3, and the density is written in the lot's
    // notation as 366,1.
    const QByteArray semicolons = "package_diameter;tube_diameter;traverse;yarn_weight\n"
                                  "180,5;60;150;1250\n";
    for (const QString locale : {"C.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8"}) {
        SCOPED_TRACE(locale.toStdString());
        const Outcome outcome = RunCommand({"-"}, semicolons, locale);
        EXPECT_EQ(outcome.exitCode, 0);
        EXPECT_EQ(outcome.out, "package_diameter;tube_diameter;traverse;yarn_weight;density;"
                               "status\n180,5;60;150;1250;366,1;ok\n");
        // This lot has commas between its cells and points in its numbers, and must keep both in
        // the German and French locales too.
        const Outcome example = RunCommand({VARLO_EXAMPLES "/lot.csv"}, {}, locale);
        EXPECT_NE(example.out.find(",179.5,60,150,1238,,367.2,ok\n"), std::string::npos);
        EXPECT_NE(example.out.find(",180.5,60,150,1255,,367.6,ok\n"), std::string::npos);
    }
    // A value given as an argument is the user's, in the user's format, but
    // not read as something it does not say either.
    const Outcome french = RunCommand({"cylindrical", "180.5", "60", "150", "1250"}, {},
                                      QStringLiteral("fr_FR.UTF-8"));
    EXPECT_EQ(french.exitCode, 2);
    EXPECT_EQ(french.err, "varlo-density: PACKAGE: invalid number '180.5'\n" + Usage);
    // The argument is a backslash and a t, two characters, and stands for a tab. The run uses
    // C.UTF-8, so the comma in "180,5" is again understood from the lot.
    const Outcome tab = RunCommand({"--delimiter", "\\t", "-"},
                                   "package_diameter\ttube_diameter\ttraverse\tyarn_weight\n"
                                   "180,5\t60\t150\t1250\n");
    EXPECT_EQ(tab.out, "package_diameter\ttube_diameter\ttraverse\tyarn_weight\tdensity\tstatus\n"
                       "180,5\t60\t150\t1250\t366,1\tok\n");
}

// Three rows are spoiled in different ways and the fourth is good. A bad row must not stop the run
// or affect the row after it.
TEST(Command, RowsThatCannotBeReadAreInvalidNeverOk)
{
    // The thousands comma in "1,250" splits an unquoted cell, giving five cells under four
    // headings. The second row's tube is a 1 with 5000 zeros.
    const QByteArray lot = Cylindrical + "180,60,150,1,250\n" + "180,1" + QByteArray(5000, '0') +
                           ",150,1250\n" + "180,60,150,-1250\n" + "180,60,150,1250\n";
    const Outcome outcome = RunCommand({"--summary", "-"}, lot);
    EXPECT_EQ(outcome.exitCode, 1);
    const std::string out = outcome.out;
    // Density and status go in after the fourth cell, under their own headings, and the surplus
    // 250 moves behind them. The status is quoted because it contains a comma itself.
    EXPECT_NE(out.find("180,60,150,1,,\"invalid: row has 5 cells, the header 4\",250\n"),
              std::string::npos)
        << out.substr(0, 300);
    EXPECT_NE(out.find(",,invalid: tube_diameter '1000000000000000000000000000000000000000"),
              std::string::npos);
    EXPECT_NE(out.find("180,60,150,-1250,,invalid: yarn_weight '-1250'\n"), std::string::npos);
    EXPECT_NE(out.find("180,60,150,1250,368.4,ok\n"), std::string::npos);
    // The endless tube diameter counts as invalid and not as an overflow, so 1 ok and 3 invalid
    // make up the 4 rows.
    EXPECT_NE(outcome.err.find("rows read: 4\nok: 1\nno result: 0\ninvalid: 3\n"),
              std::string::npos)
        << outcome.err;
}

// Rows go to standard output as they are read, so the good first row is already out when the open
// quote is found at the end of the input. The exit code is 2 and, in spite of --summary, standard
// error holds the error alone.
TEST(Command, AnUnterminatedQuoteIsAnErrorNamingItsRow)
{
    const Outcome outcome = RunCommand(
        {"--summary", "-"}, Cylindrical + "180,60,150,1250\n\"180,60,150,1250\n180,60,150,1250\n");
    EXPECT_EQ(outcome.exitCode, 2);
    // Trimming removes the header's line end, so that the two added column names can follow on the
    // same line.
    EXPECT_EQ(outcome.out,
              Cylindrical.trimmed().toStdString() + ",density,status\n180,60,150,1250,368.4,ok\n");
    // Rows are counted from the first one below the header: the quote opens on the third line of
    // the input, which is row 2.
    EXPECT_EQ(outcome.err, "varlo-density: standard input: unterminated quote in row 2\n");

    const Outcome header = RunCommand({"-"}, "\"package_diameter,tube_diameter\n");
    EXPECT_EQ(header.exitCode, 2);
    EXPECT_EQ(header.err, "varlo-density: standard input: unterminated quote in the header\n");
}

// A result that was calculated but not delivered is a failure. /dev/full refuses each write as a
// full disk would. A short answer can sit in a buffer until the end, so a failing flush has to be
// noticed as well as a failing write.
TEST(Command, OutputThatCannotBeWrittenIsAnError)
{
    const std::vector<QStringList> commands = {
        {"cylindrical", "180", "60", "150", "1250"},
        {"--help"},
        {"--version"},
        {"-"},
    };
    // 20000 rows of 16 bytes are 320,000 bytes, so the lot's output is far longer than the
    // one-line answers and is not held back by a small buffer.
    QByteArray lot = Cylindrical;
    for (int i = 0; i < 20000; ++i)
        lot += "180,60,150,1250\n";
    for (const QStringList &arguments : commands) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        const Outcome outcome =
            RunCommand(arguments, lot, QStringLiteral("C.UTF-8"), QStringLiteral("/dev/full"));
        EXPECT_EQ(outcome.exitCode, 2);
        EXPECT_NE(outcome.err.find("No space left on device"), std::string::npos) << outcome.err;
    }
}

// With -o the checked lot goes to the named file and standard output stays empty.
TEST(Command, OutputToAFileReplacesItOnlyWhenTheLotIsRead)
{
    QTemporaryDir directory;
    const QString path = directory.filePath(QStringLiteral("checked.csv"));
    const Outcome written = RunCommand({"-o", path, "-"}, Cylindrical + "180,60,150,1250\n");
    EXPECT_EQ(written.exitCode, 0);
    EXPECT_EQ(written.out, "");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(),
              "package_diameter,tube_diameter,traverse,yarn_weight,density,status\n"
              "180,60,150,1250,368.4,ok\n");
    // The same QFile is opened again further down, which fails on a file that is still open.
    file.close();

    const Outcome failed =
        RunCommand({"--output", path, "-"}, Cylindrical + "180,60,150,1250\n\"1");
    EXPECT_EQ(failed.exitCode, 2);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().endsWith("368.4,ok\n")) << "the earlier output is kept";

    // Writing to the path being read would replace the user's lot with its own output, so the pair
    // is refused with a message naming the file.
    const Outcome same = RunCommand({"-o", path, path});
    EXPECT_EQ(same.exitCode, 2);
    EXPECT_EQ(same.err,
              "varlo-density: '" + path.toStdString() + "' is both the lot and the output\n");
}

#if defined(Q_OS_UNIX)
// What -o does with a target that is not a regular file, or cannot be written:
// a device or FIFO is written to and stays what it is, a failure says why and
// leaves an earlier file as it was.
TEST(Command, OutputToDevicesAndFifosWritesThemAndEveryFailureSaysWhy)
{
    const QByteArray lot = Cylindrical + "180,60,150,1250\n";
    const std::string checked = "package_diameter,tube_diameter,traverse,yarn_weight,density,"
                                "status\n180,60,150,1250,368.4,ok\n";
    const Outcome toNull = RunCommand({"-o", "/dev/null", "-"}, lot);
    EXPECT_EQ(toNull.exitCode, 0) << toNull.err;
    EXPECT_EQ(toNull.err, "");
    // Had the command put a finished file in the place of its target, /dev/null would now be a
    // regular file.
    EXPECT_FALSE(QFileInfo(QStringLiteral("/dev/null")).isFile());

    QTemporaryDir directory;
    const QString fifo = directory.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    std::string received;
    // Opening a FIFO blocks until its other end is opened too. The reader therefore needs a thread
    // of its own, started before the command; in one thread the test would wait for itself.
    // readAll ends when the command closes its end.
    std::thread reader([&] {
        QFile in(fifo);
        if (in.open(QIODevice::ReadOnly))
            received = in.readAll().toStdString();
    });
    const Outcome toFifo = RunCommand({"-o", fifo, "-"}, lot);
    // received belongs to the thread until it has ended, so it may be looked at after the join and
    // not before.
    reader.join();
    EXPECT_EQ(toFifo.exitCode, 0) << toFifo.err;
    EXPECT_EQ(received, checked);
    // The word struct is needed because stat is also the name of the function called below.
    struct stat status {
    };
    ASSERT_EQ(stat(QFile::encodeName(fifo).constData(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));

    const Outcome full = RunCommand({"-o", "/dev/full", "-"}, lot);
    EXPECT_EQ(full.exitCode, 2);
    // The whole text is compared, so it also shows that a device gets no "left as it was" line,
    // unlike the regular file further down.
    EXPECT_EQ(full.err, "varlo-density: '/dev/full': write error: No space left on device\n");

    // A missing folder is an error, and the message names it beside the full target.
    const QString missing = directory.filePath(QStringLiteral("missing/checked.csv"));
    const Outcome noFolder = RunCommand({"-o", missing, "-"}, lot);
    EXPECT_EQ(noFolder.exitCode, 2);
    EXPECT_EQ(noFolder.err, "varlo-density: '" + missing.toStdString() + "': the folder " +
                                directory.filePath(QStringLiteral("missing")).toStdString() +
                                " does not exist\n");

    // A disk that fills up on the way, as a file size limit makes it: the
    // reason is the system's, and the earlier file stays.
    const QString path = directory.filePath(QStringLiteral("checked.csv"));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("earlier\n");
    old.close();
    // 5000 rows of 16 bytes make at least 80,000 bytes of output, well beyond the limit set for
    // the command below.
    QByteArray large = Cylindrical;
    for (int i = 0; i < 5000; ++i)
        large += "180,60,150,1250\n";
    QProcess limited;
    // RunCommand cannot set limits, so a shell does. ulimit -f 8 allows 8 blocks, at most 8 KiB.
    // Going beyond it normally kills the process with SIGXFSZ; ignoring the signal, which lasts
    // through exec, turns that into a failed write. exec puts the command in the shell's place, so
    // the exit code is the command's own. The two arguments after the script become $0 and $1.
    limited.start(
        QStringLiteral("/bin/sh"),
        {"-c", "trap '' XFSZ; ulimit -f 8; exec \"$0\" -o \"$1\" -", VARLO_DENSITY, path});
    ASSERT_TRUE(limited.waitForStarted());
    limited.write(large);
    limited.closeWriteChannel();
    ASSERT_TRUE(limited.waitForFinished(60000));
    EXPECT_EQ(limited.exitCode(), 2);
    EXPECT_EQ(limited.readAllStandardError().toStdString(),
              "varlo-density: '" + path.toStdString() +
                  "': write error: File too large\nvarlo-density: '" + path.toStdString() +
                  "' left as it was\n");
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "earlier\n");
    // QDir::Files does not list the FIFO, so the one entry is checked.csv.
    EXPECT_EQ(QDir(directory.path()).entryList(QDir::Files).size(), 1) << "no temporary left";
}
#endif

} // namespace

// The lot of bench/generate_spindle_lot.py: 400 packages on 4 machines of 12
// spindles, one spindle 8 % too hard inside the band, a drift of +18 g/dm3
// and a typing error (1805 for 180.5) on another spindle. Grouping by machine
// and spindle marks the hard spindle and no other, the typing error included;
// the summary names the drift.
TEST(Command, GroupsFindTheHardSpindleAndTheSummaryTheDrift)
{
    QTemporaryDir directory;
    const QString lot = directory.filePath(QStringLiteral("spindles.csv"));
    const QString groupsPath = directory.filePath(QStringLiteral("groups.csv"));
    // The rest depends on the generated lot, so the test ends here if Python is missing or the
    // script fails; execute returns a negative value when the program cannot be started.
    ASSERT_EQ(QProcess::execute(QStringLiteral("/usr/bin/python3"),
                                {QStringLiteral(VARLO_BENCH "/generate_spindle_lot.py"),
                                 QStringLiteral("400"), lot}),
              0);
    // --groups writes the groups to a file, and with --summary the readable table comes on
    // standard error too. Both are looked at below.
    const Outcome outcome = RunCommand({"--group-by", "machine,spindle", "--groups", groupsPath,
                                        "--summary", "--range", "350:450", lot});
    EXPECT_EQ(outcome.exitCode, 1) << "the typing error lies below the band";
    QFile file(groupsPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // 4 machines of 12 spindles make 48 groups. Splitting at the line ends leaves an empty record
    // after the last one, which the count includes.
    const QList<QByteArray> records = file.readAll().split('\n');
    ASSERT_EQ(records.size(), 1 + 48 + 1) << "a header, 48 groups and the last line end";
    // The columns below and above are there because a range was given; without --range the groups
    // have neither.
    EXPECT_EQ(records.front(), "machine,spindle,rows,packages,mean,standard_deviation,cv,minimum,"
                               "maximum,below,above,p_value,differs");
    // The last column says whether a group differs from the others, so the marked ones can be
    // picked by how their record ends.
    QList<QByteArray> differing;
    for (const QByteArray &record : records) {
        if (record.endsWith(",yes"))
            differing << record;
    }
    ASSERT_EQ(differing.size(), 1) << outcome.err;
    // Machine M2, spindle 7, with 8 rows that all gave a density: 400 packages over 48 spindles
    // are 8 or 9 each.
    EXPECT_TRUE(differing.front().startsWith("M2,7,8,8,")) << differing.front().toStdString();
    // The typing error's spindle: counted below the band, not marked.
    EXPECT_NE(file.fileName(), QString());
    // The ending reads against the header as below 1, above 0, p_value 1, differs no. One wild
    // value is counted but does not mark its spindle.
    EXPECT_TRUE(std::any_of(records.begin(), records.end(), [](const QByteArray &record) {
        return record.startsWith("M3,4,") && record.endsWith(",1,0,1,no");
    }));
    // The drift over the run, in words, and the typing error beyond the limits.
    const std::string &err = outcome.err;
    // The drift is cut out of the sentence: find the words behind the number, then go back to the
    // last comma and space before them. The lot has points in its numbers, which std::stod reads
    // in the C locale.
    const std::size_t trend = err.find("trend: the density rises by ");
    ASSERT_NE(trend, std::string::npos) << err;
    const std::size_t over = err.find(" g/dm3 over the run", trend);
    const std::size_t from = err.rfind(", ", over) + 2;
    const double drift = std::stod(err.substr(from, over - from));
    // The generated drift of 18 may come out up to 3 off, since the scatter of the packages shifts
    // the fitted value.
    EXPECT_GT(drift, 15.0) << err;
    EXPECT_LT(drift, 21.0) << err;
    EXPECT_NE(err.find("row 159"), std::string::npos) << err;
    // The table to read: the hard spindle first and said higher.
    const std::size_t table = err.find("machine  spindle");
    ASSERT_NE(table, std::string::npos) << err;
    // The first ten characters below the heading hold both names: "machine" and two spaces make
    // the first column nine wide, so M2 is padded to nine and the spindle's 7 is the tenth.
    EXPECT_EQ(err.substr(err.find('\n', table) + 1, 10), "M2       7") << err;
}

// The groups file takes over the lot's semicolons, decimal commas and CRLF line ends, as the
// checked lot does.
TEST(Command, GroupsInTheLotsOwnFormat)
{
    // Two packages for A, one for B, and a group whose name contains the separator and whose row
    // has no weight. That last row gives no density, hence the exit code 1.
    const QByteArray lot = "machine;package_diameter;tube_diameter;traverse;yarn_weight\r\n"
                           "A;180;60;150;1250\r\n"
                           "B;180;60;150;1260\r\n"
                           "A;180,5;60;150;1250\r\n"
                           "\"B;C\";180;60;150;\r\n";
    QTemporaryDir directory;
    const QString groups = directory.filePath(QStringLiteral("groups.csv"));
    // The spaces around the column name are dropped before it is looked up.
    const Outcome outcome = RunCommand({"--group-by", " machine ", "--groups", groups, "-"}, lot);
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.err, "") << "groups in a file, no table";
    // A's ranks 1 and 2 against B's 3: U = 0, mean 1, variance 2 * 1 * 4 / 12,
    // z = -0.5 / 0.816 = -0.61, p = 0.54. B, of one package, is not tested.
    QFile file(groups);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A's densities 368.41 and 366.12 have the mean 367,3 and a standard deviation of 2.29 / 1.414
    // = 1,6. One package has no deviation, so B's cell is empty. The last group counts its row but
    // no package, leaves its figures empty and is quoted again.
    EXPECT_EQ(file.readAll().toStdString(),
              "machine;rows;packages;mean;standard_deviation;cv;minimum;maximum;p_value;differs\r\n"
              "A;2;2;367,3;1,6;0,4;366,1;368,4;0,54;no\r\n"
              "B;1;1;371,4;;;371,4;371,4;;\r\n"
              "\"B;C\";1;0;;;;;;;\r\n");
}

TEST(Command, GroupingMistakes)
{
    const QByteArray lot = Cylindrical + "180,60,150,1250\n";
    // A column can be missed only once the header is read, so that message names the input and has
    // no usage hint. The other two are mistakes on the command line; the comma at the end of
    // "traverse," leaves an empty name.
    const std::vector<SingleCase> cases{
        {{"--group-by", "spindle", "-"},
         2,
         "",
         "varlo-density: standard input: no column 'spindle' to group the rows by\n"},
        {{"--groups", "out.csv", "-"}, 2, "", "varlo-density: --groups needs --group-by\n" + Usage},
        {{"--group-by", "traverse,", "-"},
         2,
         "",
         "varlo-density: --group-by takes column names separated by ','\n" + Usage},
    };
    // ExpectCases gives its commands an empty input, and the first case needs a real header, so
    // the loop is written out here with the lot.
    for (const SingleCase &c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const Outcome outcome = RunCommand(c.arguments, lot);
        EXPECT_EQ(outcome.exitCode, c.exitCode);
        EXPECT_EQ(outcome.out, c.out);
        EXPECT_EQ(outcome.err, c.err);
    }
    QTemporaryDir directory;
    const QString path = directory.filePath(QStringLiteral("lot.csv"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(lot);
    file.close();
    // The column exists and the lot is good, so the shared path is the one reason to refuse. The
    // message calls it the groups file, where the same clash with -o speaks of the output.
    const Outcome same = RunCommand({"--group-by", "traverse", "--groups", path, path});
    EXPECT_EQ(same.exitCode, 2);
    EXPECT_EQ(same.err,
              "varlo-density: '" + path.toStdString() + "' is both the groups and the lot\n");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), lot) << "the lot left as it was";
}
