// varlo-density as a user runs it: arguments in, standard output, standard
// error and exit status out.
#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

struct Outcome {
    int exitCode = -1;
    std::string out;
    std::string err;
};

Outcome RunCommand(const QStringList &arguments, const QByteArray &input = {},
                   const QString &locale = QStringLiteral("C.UTF-8"))
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), locale);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(VARLO_DENSITY), arguments);
    EXPECT_TRUE(process.waitForStarted());
    process.write(input);
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    return {process.exitCode(), process.readAllStandardOutput().toStdString(),
            process.readAllStandardError().toStdString()};
}

struct SingleCase {
    QStringList arguments;
    int exitCode;
    std::string out;
    std::string err;
};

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

const std::string Usage = "Try 'varlo-density --help' for more information.\n";

TEST(Command, SinglePackagesWithAPointAsDecimalSeparator)
{
    ExpectCases(
        {
            {{"cylindrical", "180", "60", "150", "1250"}, 0, "368.4\n", ""},
            {{"cylindrical", "152.9", "60", "155", "1129.6"}, 0, "469.1\n", ""},
            {{"cylindrical", "180", "", "150", "1,250"}, 0, "327.5\n", ""},
            {{"conical", "200", "160", "150", "72", "52", "1500"}, 0, "444.3\n", ""},
            {{"conical", "200.5", "169.8", "145", "68", "50", "1553.1"}, 0, "442.0\n", ""},
            {{"conical", "100", "100", "150", "110", "10", "1000"}, 0, "1524.8\n", ""},
            {{"cylindrical", "180", "180", "150", "1250"},
             1,
             "",
             "varlo-density: no room for yarn\n"},
            {{"cylindrical", "-5", "60", "150", "1250"},
             1,
             "",
             "varlo-density: no room for yarn\n"},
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
             "varlo-density: PACKAGE: not a number the field takes: '12a'\n" + Usage},
            {{"conical", "200", "160", "1.2.3", "72", "52", "1500"},
             2,
             "",
             "varlo-density: TRAVERSE: not a number the field takes: '1.2.3'\n" + Usage},
            {{"--decimal-separator", ",", "cylindrical", "180", "60", "150", "1.250,0"},
             0,
             "368,4\n",
             ""},
        },
        QStringLiteral("C.UTF-8"));
}

TEST(Command, SinglePackagesInACommaDecimalLocale)
{
    ExpectCases(
        {
            {{"cylindrical", "180", "60", "150", "1250"}, 0, "368,4\n", ""},
            {{"cylindrical", "152,9", "60", "155", "1129,6"}, 0, "469,1\n", ""},
            {{"conical", "200,5", "169,8", "145", "68", "50", "1.553,1"}, 0, "442,0\n", ""},
            // A point separates thousands here: 1529 and 11296.
            {{"cylindrical", "152.9", "60", "155", "1129.6"}, 0, "39,8\n", ""},
            {{"cylindrical", "1,2,3", "60", "155", "1129"},
             2,
             "",
             "varlo-density: PACKAGE: not a number the field takes: '1,2,3'\n" + Usage},
            {{"--decimal-separator", ".", "conical", "200", "160", "150", "72", "52", "1500"},
             0,
             "444.3\n",
             ""},
        },
        QStringLiteral("de_DE.UTF-8"));
}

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
            {{"--frobnicate", "-"}, 2, "", "varlo-density: Unknown option 'frobnicate'.\n" + Usage},
            {{"a.csv", "b.csv"}, 2, "", "varlo-density: one CSV file at a time\n" + Usage},
            {{"/nonexistent/lot.csv"},
             2,
             "",
             "varlo-density: /nonexistent/lot.csv: No such file or directory\n"},
        },
        QStringLiteral("C.UTF-8"));
    for (const char *option : {"--help", "--version"}) {
        const Outcome outcome = RunCommand({option});
        EXPECT_EQ(outcome.exitCode, 0) << option;
        EXPECT_TRUE(outcome.out.starts_with(option == std::string("--help") ? "Usage: "
                                                                            : "varlo-density 1."))
            << outcome.out;
        EXPECT_EQ(outcome.err, "");
    }
}

TEST(Command, LotFromStandardInputAndFromAFile)
{
    const QByteArray lot = "lot;package_diameter;tube_diameter;traverse;yarn_weight\r\n"
                           "A;180;60;150;1250\r\n"
                           "A;180;60;150;1500\r\n"
                           "A;180;180;150;1250\r\n";
    const std::string expected =
        "lot;package_diameter;tube_diameter;traverse;yarn_weight;density;status\r\n"
        "A;180;60;150;1250;368,4;ok\r\n"
        "A;180;60;150;1500;442,1;out of range\r\n"
        "A;180;180;150;1250;;no result\r\n";
    const std::string summary =
        "rows read: 3\nok: 1\nno result: 1\ninvalid: 0\noverflow: 0\n"
        "out of range: 1\nmean: 368,4 g/dm3\nstandard deviation: 0,0 g/dm3\n"
        "coefficient of variation: 0,0 %\n"
        "minimum: 368,4 g/dm3 (row 1)\nmaximum: 368,4 g/dm3 (row 1)\n";
    const Outcome piped =
        RunCommand({"--summary", "--range", "350:440,0", "-"}, lot, "de_DE.UTF-8");
    EXPECT_EQ(piped.exitCode, 1);
    EXPECT_EQ(piped.out, expected);

    QTemporaryDir directory;
    const QString path = directory.filePath(QStringLiteral("lot.csv"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(lot);
    file.close();
    // Options may follow the file; no progress line reaches a pipe.
    const Outcome fromFile =
        RunCommand({path, "--range", "350:440", "--summary"}, {}, "de_DE.UTF-8");
    EXPECT_EQ(fromFile.exitCode, 1);
    EXPECT_EQ(fromFile.out, expected);
    EXPECT_EQ(fromFile.err, piped.err);

    const Outcome allOk =
        RunCommand({"--decimal-separator", ",", "-"}, lot.left(lot.indexOf("A;180;60;150;1500")));
    EXPECT_EQ(allOk.exitCode, 0);
    EXPECT_EQ(allOk.err, "");
}

TEST(Command, InputErrorsComeBeforeAnyOutput)
{
    struct Case {
        QByteArray input;
        std::string err;
    };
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
    const Outcome headerOnly =
        RunCommand({"--summary", "-"}, "package_diameter,tube_diameter,traverse,yarn_weight\n");
    EXPECT_EQ(headerOnly.exitCode, 0);
    EXPECT_EQ(headerOnly.out,
              "package_diameter,tube_diameter,traverse,yarn_weight,density,status\n");
}

TEST(Command, TheExampleLotRuns)
{
    const Outcome outcome =
        RunCommand({"--summary", "--range", "350:450", VARLO_EXAMPLES "/lot.csv"});
    EXPECT_EQ(outcome.exitCode, 1) << "the example shows some odd rows";
    EXPECT_NE(outcome.out.find(",ok\n"), std::string::npos);
    EXPECT_NE(outcome.out.find(",invalid: "), std::string::npos);
    EXPECT_NE(outcome.err.find("rows read: "), std::string::npos);
}

} // namespace
