// varlo-density on the forms spreadsheets write a lot in: through a pipe and
// from a file alike, and with the file's own column names.
#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace
{

// One finished run. The output stays a QByteArray because it may hold Windows-1252 bytes, which a
// conversion to text would change.
struct Result {
    int exitCode = -1;
    QByteArray out;
    std::string err;
};

// Runs the command to its end and collects both of its streams. The input reaches a command told
// to read "-"; a run on a file leaves it empty. The checks are EXPECT, since ASSERT can't be used
// in a function that returns a value.
Result RunDensity(const QStringList &arguments, const QByteArray &input = {})
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // LC_ALL overrides the tester's own locale settings. This locale writes a decimal point, so
    // the comma in an expected 368,4 comes from the form of the lot.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(VARLO_DENSITY), arguments);
    EXPECT_TRUE(process.waitForStarted());
    // Written while the command reads, as a pipe delivers it.
    process.write(input);
    // Marks the end of the input once the pending bytes are written. Without it a command reading
    // "-" would wait for more until the time below runs out.
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(120000));
    return {process.exitCode(), process.readAllStandardOutput(),
            process.readAllStandardError().toStdString()};
}

// Returns the path of the written lot. The QFile closes on return, which flushes its bytes before
// the command opens the path; the directory must outlive the run, as its destructor deletes the
// file.
QString WriteFile(const QTemporaryDir &directory, const QByteArray &bytes)
{
    const QString path = directory.filePath(QStringLiteral("lot.csv"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// A spreadsheet's "CSV (Macintosh)" above 8 MiB: the pipe's chunks end
// elsewhere than the file's, and the output must not depend on that.
TEST(Command, CarriageReturnsAloneReadTheSameThroughAPipeAndFromAFile)
{
    QByteArray lot = "lot;package_diameter;tube_diameter;traverse;yarn_weight\r";
    int rows = 0;
    while (lot.size() < 9 * 1024 * 1024) {
        // Row 0 is "L0;150,0;60;150;800". The cycles of 7, 151, 10 and 2201 only coincide after
        // more than 23 million rows, so no row repeats and a lost, doubled or swapped stretch
        // shows in the output.
        lot += "L" + QByteArray::number(rows % 7) + ";" + QByteArray::number(150 + rows % 151) +
               "," + QByteArray::number(rows % 10) + ";60;150;" +
               QByteArray::number(800 + rows % 2201) + "\r";
        ++rows;
    }
    const Result piped = RunDensity({"--summary", "-"}, lot);
    EXPECT_EQ(piped.exitCode, 0) << piped.err;
    EXPECT_NE(piped.err.find("rows read: "), std::string::npos);
    // One line for each row and one for the header.
    EXPECT_EQ(piped.out.count('\n'), rows + 1);

    QTemporaryDir directory;
    const Result fromFile = RunDensity({"--summary", WriteFile(directory, lot)});
    EXPECT_EQ(fromFile.exitCode, 0);
    EXPECT_EQ(fromFile.err, piped.err);
    // Compared inside EXPECT_TRUE, so that a failure doesn't print megabytes.
    EXPECT_TRUE(fromFile.out == piped.out);
}

TEST(Command, ColumnsUnderTheFilesOwnNames)
{
    // Windows-1252, as a German spreadsheet exports it; the names are given
    // in UTF-8 on the command line.
    const QByteArray lot = "Wickeldurchmesser;H\xFClsendurchmesser;Hub;Garngewicht\n"
                           "180;60;150;1250\n";
    // The ü is C3 BC here and FC in the lot, so the names match only once the header is decoded.
    // Yarn_Weight shows that the needed name may be in any case.
    const QStringList german = {"--column", "package_diameter=Wickeldurchmesser",
                                "--column", "tube_diameter=H\xC3\xBClsendurchmesser",
                                "--column", "traverse=Hub",
                                "--column", "Yarn_Weight=Garngewicht",
                                "-"};
    const Result mapped = RunDensity(german, lot);
    EXPECT_EQ(mapped.exitCode, 0);
    // The header returns with its own bytes, FC included. The density is 1250 g over pi/4 * (18² -
    // 6²) * 15 = 3393 cm³, which is 368,4 g/dm³.
    EXPECT_EQ(mapped.out.toStdString(),
              "Wickeldurchmesser;H\xFClsendurchmesser;Hub;Garngewicht;density;status\n"
              "180;60;150;1250;368,4;ok\n");

    struct Case {
        QStringList arguments;
        std::string err;
    };
    const std::string usage = "Try 'varlo-density --help' for more information.\n";
    // A header that lacks columns is reported with the input's name and no hint at the help; a
    // wrong command line gets the hint.
    const std::vector<Case> refused = {
        {{"-"},
         "varlo-density: standard input: missing columns 'package_diameter', 'tube_diameter', "
         "'traverse', 'yarn_weight' for a cylindrical package\n"},
        {{"--column", "package_diameter=Wickel", "--column",
          "tube_diameter=H\xC3\xBClsendurchmesser", "--column", "traverse=Hub", "--column",
          "yarn_weight=Garngewicht", "-"},
         "varlo-density: standard input: missing column 'Wickel' (for 'package_diameter') for a "
         "cylindrical package\n"},
        {{"--column", "diameter=Wickeldurchmesser", "-"},
         "varlo-density: --column takes NAME=HEADER, NAME one of shape, package_diameter, "
         "tube_diameter, traverse, yarn_weight, max_package_diameter, min_package_diameter, "
         "max_tube_diameter, min_tube_diameter\n" +
             usage},
        {{"--column", "traverse=Hub", "--column", "traverse=Weg", "-"},
         "varlo-density: --column traverse given twice\n" + usage},
        {{"--column", "traverse=Hub", "cylindrical", "180", "60", "150", "1250"},
         "varlo-density: --column is for a CSV file, not a single package\n" + usage},
    };
    for (const Case &c : refused) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const Result result = RunDensity(c.arguments, lot);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.err, c.err);
        // Nothing may be written before the refusal, not even the header.
        EXPECT_TRUE(result.out.isEmpty());
    }
}

} // namespace
