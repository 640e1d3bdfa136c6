// varlo-calculator --report as a job that files a report for every lot runs
// it: no window, no display, the exit status of varlo-density, and the report's
// text as pdftotext reads it.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

#include <sys/stat.h>
#include <sys/types.h>

namespace
{

// An exit code of -1 stands for a run that did not end normally. The tests expect 1 or 2, so a
// crash never matches.
struct Outcome {
    int exitCode = -1;
    QString err;
};

// Blocks until the program ends or two minutes have passed. Only the exit code and standard error
// are kept, because the report itself goes to the file named in the arguments.
Outcome RunReport(const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // As on a server: no display, and no platform named.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(name));
    // LC_ALL overrides LANG and the other LC_ variables, so numbers and system messages read the
    // same on every machine.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(VARLO_CALCULATOR), arguments);
    process.waitForFinished(120000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardError())};
}

// The report's words, one space between them.
QString PdfText(const QString &path)
{
    // Line breaks and column gaps become single spaces, so a phrase is found even where the page
    // wraps it. If pdftotext cannot run or the PDF is missing, the text is empty and the searches
    // for expected words fail.
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput()).simplified();
}

} // namespace

class LotReportCommandTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A skip in initTestCase() skips the whole class, including the tests that never read a
        // PDF.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
    }

    void aReportOfTheWholeLotWithoutAWindow()
    {
        QTemporaryDir directory;
        const QString pdf = directory.filePath(QStringLiteral("report.pdf"));
        const Outcome outcome =
            RunReport({"--report", pdf, "--range", "360:372", VARLO_EXAMPLE_LOT});
        QCOMPARE(outcome.exitCode, 1); // as varlo-density: some rows are not ok
        const QString text = PdfText(pdf);
        for (const char *needed :
             {"Acceptance band: 360.0 to 372.0 g/dm3", "standard deviation 27.3 g/dm3", "D-2417",
              "invalid: package_diameter '18O'", "invalid: package_diameter '179,5'",
              "invalid: yarn_weight '-1250'", "invalid: row has 11 cells",
              "no result: no yarn weight", "Rows out of band: 4 rows worst first", "Checked by"})
            QVERIFY2(text.contains(QLatin1String(needed)), qPrintable(needed + (": " + text)));
        // Worst first: 462.0 lies 90 above, 347.9 12.1 below the band.
        const QString rows = text.section(QLatin1String("worst first"), 1);
        // Only the text after the heading is searched, since the same densities may stand in an
        // earlier table. Without the heading `rows` is empty, both searches give -1 and the check
        // fails.
        QVERIFY2(rows.indexOf(QLatin1String("462.0")) < rows.indexOf(QLatin1String("347.9")),
                 qPrintable(rows));
    }

    // A job files the report grouped as the window would: the hard spindle
    // first; a column the lot lacks, or more than two, is refused before
    // anything is written.
    void aReportGroupedByTheCommandLine()
    {
        QTemporaryDir directory;
        const QString pdf = directory.filePath(QStringLiteral("report.pdf"));
        const Outcome outcome = RunReport({"--report", pdf, "--range", "350:450", "--group-by",
                                           "machine,spindle", VARLO_SPINDLE_LOT});
        QCOMPARE(outcome.exitCode, 1); // the typing error lies below the band
        const QString text = PdfText(pdf);
        QVERIFY2(text.contains(QLatin1String("Grouping: by machine and spindle.")),
                 qPrintable(text));
        // The text right after the last column heading is the table's first row, so this checks
        // which spindle is listed first.
        QVERIFY2(text.section(QLatin1String("p (Holm) differs "), 1).startsWith("M2 7 8 "),
                 qPrintable(text));

        const QString none = directory.filePath(QStringLiteral("none.pdf"));
        // The three cases are a column the lot lacks, a measured column, and three columns at
        // once. The target is the same for all, so a file written by any of them would be noticed.
        for (const QStringList &arguments :
             {QStringList{"--report", none, "--group-by", "shift", VARLO_SPINDLE_LOT},
              QStringList{"--report", none, "--group-by", "machine,yarn_weight", VARLO_SPINDLE_LOT},
              QStringList{"--report", none, "--group-by", "lot,machine,spindle",
                          VARLO_SPINDLE_LOT}}) {
            const Outcome refused = RunReport(arguments);
            // 2 means the request failed; 1, as above, means a report was written but some rows
            // are not in order.
            QCOMPARE(refused.exitCode, 2);
            QVERIFY2(refused.err.contains(QLatin1String("group")), qPrintable(refused.err));
            // The message is to name the column at fault, not the acceptable one given beside it.
            QVERIFY2(!refused.err.contains(QLatin1String("'machine'")), qPrintable(refused.err));
            QVERIFY(!QFile::exists(none));
        }
    }

    // The run in a column's order, as the Run tab's Order by; a column the lot
    // lacks, or one a density is computed from, is refused before anything is
    // written.
    void aReportOrderedByTheCommandLine()
    {
        QTemporaryDir directory;
        const QString pdf = directory.filePath(QStringLiteral("report.pdf"));
        const Outcome outcome = RunReport(
            {"--report", pdf, "--range", "350:450", "--order-by", "package", VARLO_SPINDLE_LOT});
        QCOMPARE(outcome.exitCode, 1); // the typing error lies below the band
        const QString text = PdfText(pdf);
        QVERIFY2(text.contains(QLatin1String("The densities in the order of package")),
                 qPrintable(text));

        const QString none = directory.filePath(QStringLiteral("none.pdf"));
        // Both columns get the same message, although the densities are computed from yarn_weight:
        // for ordering, such a column counts as not there.
        for (const char *column : {"shift", "yarn_weight"}) {
            const Outcome refused =
                RunReport({"--report", none, "--order-by", column, VARLO_SPINDLE_LOT});
            QCOMPARE(refused.exitCode, 2);
            QVERIFY2(refused.err.contains(QStringLiteral("no column '%1' to order the run by")
                                              .arg(QLatin1String(column))),
                     qPrintable(refused.err));
            QVERIFY(!QFile::exists(none));
        }
        // Without --report it would only open windows: refused.
        const Outcome alone =
            RunReport({"-platform", "offscreen", "--order-by", "package", VARLO_SPINDLE_LOT});
        // RunReport() takes the display and the platform variable away, so this run names a
        // platform itself. Otherwise a missing display could end it before the option is checked.
        QCOMPARE(alone.exitCode, 2);
        QVERIFY2(alone.err.contains(QLatin1String("--order-by goes with --report")),
                 qPrintable(alone.err));
    }

    void aLotReadInPartSaysSoAndIsNoSuccess()
    {
        QTemporaryDir directory;
        const QString lot = directory.filePath(QStringLiteral("open.csv"));
        QFile file(lot);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The first data row is complete; the second opens a quote before 1262 that is never
        // closed, so the reading breaks off after valid data.
        file.write("lot,package_diameter,tube_diameter,traverse,yarn_weight\n"
                   "D-2417,180,60,150,1250\nD-2417,181,60,150,\"1262\n");
        file.close();
        const QString pdf = directory.filePath(QStringLiteral("report.pdf"));
        const Outcome outcome = RunReport({"--report", pdf, lot});
        // The exit code reports failure even though a PDF is written, and the PDF itself carries
        // the warning. A job that looks at either one notices.
        QCOMPARE(outcome.exitCode, 2);
        QVERIFY2(outcome.err.contains(QLatin1String("unterminated quote")),
                 qPrintable(outcome.err));
        QVERIFY(PdfText(pdf).contains(QLatin1String("READ ONLY IN PART")));
    }

    void aDeviceOrFifoIsWrittenAndStaysWhatItIs()
    {
        QTemporaryDir directory;
        const QString fifo = directory.filePath(QStringLiteral("fifo"));
        QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QByteArray received;
        // Opening a FIFO for writing waits until someone opens it for reading, so the reader needs
        // its own thread and has to start before the program. readAll() returns once the writer
        // has closed its end.
        std::thread reader([&] {
            QFile in(fifo);
            if (in.open(QIODevice::ReadOnly))
                received = in.readAll();
        });
        const Outcome outcome = RunReport({"--report", fifo, VARLO_EXAMPLE_LOT});
        // `received` is filled by the other thread and may be read only after the join.
        reader.join();
        QCOMPARE(outcome.exitCode, 1);
        // The start and end marks of a PDF together show that the document came through from its
        // first bytes to its last.
        QVERIFY(received.startsWith("%PDF-"));
        QVERIFY(received.trimmed().endsWith("%%EOF"));
        struct stat status {
        };
        // Replacing the target by a temporary file would have left a regular file under this name.
        QCOMPARE(stat(QFile::encodeName(fifo).constData(), &status), 0);
        QVERIFY(S_ISFIFO(status.st_mode));

        // /dev/full can be opened but fails every write for lack of space, so this covers a
        // failure after a successful open.
        const Outcome full = RunReport({"--report", "/dev/full", VARLO_EXAMPLE_LOT});
        QCOMPARE(full.exitCode, 2);
        QVERIFY2(full.err.contains(QLatin1String("No space left on device")), qPrintable(full.err));
        QVERIFY(!QFileInfo(QStringLiteral("/dev/full")).isFile());

        // The folder is never created, so here the failure comes at opening; the expected words
        // match those of TargetFile::reasonFor().
        const QString missing = directory.filePath(QStringLiteral("missing/report.pdf"));
        const Outcome noFolder = RunReport({"--report", missing, VARLO_EXAMPLE_LOT});
        QCOMPARE(noFolder.exitCode, 2);
        QVERIFY2(noFolder.err.contains(QLatin1String("does not exist")), qPrintable(noFolder.err));
    }

    void aLotThatCannotBeReadLeavesAnEarlierReport()
    {
        QTemporaryDir directory;
        const QString pdf = directory.filePath(QStringLiteral("report.pdf"));
        QFile earlier(pdf);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
        earlier.close();
        const Outcome outcome =
            RunReport({"--report", pdf, directory.filePath(QStringLiteral("none.csv"))});
        QCOMPARE(outcome.exitCode, 2);
        // A message ending in a colon would be one whose reason is empty.
        QVERIFY(!outcome.err.trimmed().endsWith(u':'));
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        // The old content must survive unchanged, so the target may not be emptied before the lot
        // has been read.
        QCOMPARE(earlier.readAll(), QByteArray("earlier"));
        // A report without a lot is refused with the same code.
        QCOMPARE(RunReport({"--report", pdf}).exitCode, 2);
    }
};

// Creates only a QCoreApplication, so the test program itself runs without a display too.
QTEST_GUILESS_MAIN(LotReportCommandTest)
#include "lot_report_command_test.moc"
