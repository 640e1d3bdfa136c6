// The lot window as a user meets it: reading a file, the band, the
// histogram's filter, copying, the exports, bad files and cancelling.

#include "lotview/GroupView.h"
#include "lotview/HistogramView.h"
#include "lotview/Lot.h"
#include "lotview/LotExport.h"
#include "lotview/LotReading.h"
#include "regional/FieldSeparators.h"
#include "tests/lotview/lot_window_support.h"
#include "ui/NumericEdit.h"

#include "calc/field_values.h"
#include "lot/csv_reader.h"

#include <QClipboard>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <functional>
#include <memory>
#include <stdexcept>

#if defined(Q_OS_UNIX)
#include <sys/stat.h>
#endif

#if defined(Q_OS_LINUX)
#include <sys/resource.h>
#endif

using namespace varlo;
using namespace varlo::lotview;
using namespace lot_window_support;

namespace
{

const QString ExampleLot = QStringLiteral(VARLO_EXAMPLE_LOT);

void TypeInto(TLotForm &window, const char *field, const QString &text)
{
    auto *edit = window.findChild<NumericEdit *>(QLatin1String(field));
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

// The command's standard error with Unix line ends: on Windows that stream is
// in text mode and ends lines with CRLF, while the window's summary keeps lines
// as Qt does.
QByteArray UnixLines(QByteArray text)
{
#if defined(Q_OS_WIN)
    text.replace("\r\n", "\n");
#endif
    return text;
}

// The command's standard output byte for byte: it keeps the lot's line ends on
// every platform, as the export does.
QByteArray CommandOutput(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(VARLO_DENSITY), arguments);
    process.waitForFinished(60000);
    return process.readAllStandardOutput();
}

QPushButton *CancelButton(const TLotForm &window)
{
    for (QPushButton *button : window.findChildren<QPushButton *>()) {
        if (button->accessibleName() == QLatin1String("Cancel reading"))
            return button;
    }
    return nullptr;
}

void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

class LotWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName(QStringLiteral("varlo-lot-window-test"));
        SetCurrentSeparators(Separators{u'.', u','});
    }

    // Each test starts without a band or bins remembered by another.
    void init() { QSettings().clear(); }
    void cleanup() { QSettings().clear(); }

    void showsTheLotAndFollowsTheBand()
    {
        TLotForm window;
        window.show();
        QVERIFY(Loaded(window, ExampleLot));
        QCOMPARE(window.model()->rowCount(), 18);
        QCOMPARE(SummaryValue(window, "rows read"), QStringLiteral("18"));
        QCOMPARE(SummaryValue(window, "out of range"), QStringLiteral("<none>"));

        TypeInto(window, "lowEdit", "360");
        TypeInto(window, "highEdit", "372");
        QCOMPARE(SummaryValue(window, "out of range"), QStringLiteral("4"));
        // Over all 13 densities, the 4 out of the band too.
        QCOMPARE(SummaryValue(window, "mean"), QStringLiteral("373.6 g/dm3"));
        QCOMPARE(SummaryValue(window, "standard deviation"), QStringLiteral("27.3 g/dm3"));
        QCOMPARE(SummaryValue(window, "densities"), QStringLiteral("13 of 18 rows (72.2 %)"));
        QCOMPARE(window.summaryText().toUtf8(), [] {
            QProcess process;
            process.start(QStringLiteral(VARLO_DENSITY),
                          {"--summary", "--range", "360:372", ExampleLot});
            process.waitForFinished(60000);
            // The lot's figures; the command's summary goes on with the
            // run's, from its control limits on.
            const QByteArray summary = UnixLines(process.readAllStandardError());
            return summary.left(summary.indexOf("control limits: "));
        }());
        const int status = window.model()->statusColumn();
        QCOMPARE(window.model()->data(window.model()->index(12, status), Qt::AccessibleTextRole),
                 QStringLiteral("out of range, above the band"));

        // A band upside down is no band, and says so.
        TypeInto(window, "highEdit", "300");
        QCOMPARE(SummaryValue(window, "out of range"), QStringLiteral("<none>"));
        QVERIFY(!window.model()->band().range());
    }

    void aBandBelongsToItsLotUnlessKeptByName()
    {
        QSettings().remove(QStringLiteral("lot/bands"));
        const auto label = [](const TLotForm &window, const char *name) {
            return window.findChild<QLabel *>(QLatin1String(name))->text();
        };
        TLotForm window;
        window.show();
        QVERIFY(Loaded(window, ExampleLot));
        TypeInto(window, "lowEdit", "360");
        TypeInto(window, "highEdit", "372");
        QVERIFY(window.model()->band().range());
        const QVariantMap before = [] {
            QVariantMap all;
            const QSettings settings;
            for (const QString &key : settings.allKeys())
                all[key] = settings.value(key);
            return all;
        }();

        // Neither the next lot in this window nor a new window takes it.
        QVERIFY(Loaded(window, ExampleLot));
        QVERIFY(!window.model()->band().range());
        QCOMPARE(label(window, "bandStateLabel"), QStringLiteral("no band"));
        TLotForm next;
        QVERIFY(!next.model()->band().range());
        // Typing wrote nothing to the settings.
        QVariantMap after;
        const QSettings settings;
        for (const QString &key : settings.allKeys())
            after[key] = settings.value(key);
        QCOMPARE(after, before);

        // One side open is said where the band shows, not only to a screen
        // reader.
        TypeInto(window, "lowEdit", "350");
        QCOMPARE(label(window, "bandStateLabel"), QStringLiteral("no upper limit"));

        // Kept under a name, a band is chosen from the list in any window and
        // named in the summary.
        TypeInto(window, "highEdit", "400");
        QCOMPARE(window.keepBand(QStringLiteral("Cotton soft")), QString());
        QCOMPARE(window.bandName(), QStringLiteral("Cotton soft"));
        QCOMPARE(SummaryValue(window, "band"), QStringLiteral("Cotton soft, 350.0 to 400.0 g/dm3"));
        TLotForm other;
        other.show();
        QVERIFY(Loaded(other, ExampleLot));
        auto *combo = other.findChild<QComboBox *>(QStringLiteral("bandCombo"));
        const int cotton = combo->findText(QStringLiteral("Cotton soft"), Qt::MatchStartsWith);
        QVERIFY(cotton > 0);
        combo->setFocus();
        combo->setCurrentIndex(cotton);
        emit combo->activated(cotton);
        QCOMPARE(other.model()->band(), (Band{350.0, 400.0}));
        QCOMPARE(other.bandName(), QStringLiteral("Cotton soft"));
        // Changing a field makes it a band typed, no longer the kept one.
        TypeInto(other, "highEdit", "410");
        QCOMPARE(other.bandName(), QString());

        // An upside-down or unfinished band is never kept over a kept one.
        TypeInto(window, "highEdit", "300");
        QVERIFY(!window.keepBand(QStringLiteral("Cotton soft")).isEmpty());
        TypeInto(window, "highEdit", "");
        TypeInto(window, "lowEdit", "");
        QVERIFY(!window.keepBand(QStringLiteral("Cotton soft")).isEmpty());
        QCOMPARE(NamedBandOf(QStringLiteral("Cotton soft")), std::optional(Band{350.0, 400.0}));
        QSettings().remove(QStringLiteral("lot/bands"));
    }

    void theHistogramFiltersTheTableFromTheKeyboard()
    {
        TLotForm window;
        window.show();
        QVERIFY(Loaded(window, ExampleLot));
        auto *histogram = window.findChild<lotview::HistogramView *>(QStringLiteral("histogram"));
        QVERIFY(histogram->accessibleDescription().contains(QStringLiteral("Histogram of 13")));
        histogram->setFocus();
        QTest::keyClick(histogram, Qt::Key_End);
        QTest::keyClick(histogram, Qt::Key_Return);
        // The last bar holds the highest density, 462.0 (row 13).
        QCOMPARE(window.model()->rowCount(), 1);
        QCOMPARE(window.model()->headerData(0, Qt::Vertical).toString(), QStringLiteral("13"));
        QTest::keyClick(histogram, Qt::Key_Escape);
        QCOMPARE(window.model()->rowCount(), 18);
    }

    // The bars of the far densities filter the table as the others do, by a
    // click or from the keyboard.
    void theFarDensitiesBarsFilterTheTable()
    {
        QTemporaryDir directory;
        const QString typo = directory.filePath("typo.csv");
        QByteArray bytes = "package_diameter,tube_diameter,traverse,yarn_weight\n";
        for (int i = 0; i < 8; ++i)
            bytes += "180,60,150,124" + QByteArray::number(i) + "\n";
        bytes += "1805,60,150,1250\n"; // 1805 mm typed for 180.5
        WriteFile(typo, bytes);
        TLotForm window;
        window.show();
        QVERIFY(Loaded(window, typo));
        auto *histogram = window.findChild<HistogramView *>(QStringLiteral("histogram"));
        QCOMPARE(histogram->picture().bins.below, 1u);
        std::optional<int> far;
        for (int x = 0; x < histogram->width() && !far; ++x) {
            if (BinAt(QRectF(histogram->rect()), histogram->picture(), histogram->font(), x) ==
                lot::Bins::FarBelow)
                far = x;
        }
        QVERIFY(far);
        QTest::mouseClick(histogram, Qt::LeftButton, {}, QPoint(*far + 1, histogram->height() / 2));
        QCOMPARE(window.model()->rowCount(), 1);
        QCOMPARE(window.model()->headerData(0, Qt::Vertical).toString(), QStringLiteral("9"));
        QCOMPARE(histogram->picture().selected, std::optional(lot::Bins::FarBelow));
        QVERIFY(window.findChild<QLabel *>(QStringLiteral("filterLabel"))
                    ->text()
                    .contains(QLatin1String("densities below")));
        QTest::keyClick(histogram, Qt::Key_Escape);
        QCOMPARE(window.model()->rowCount(), 9);
        histogram->setFocus();
        QTest::keyClick(histogram, Qt::Key_Home);
        QTest::keyClick(histogram, Qt::Key_Return);
        QCOMPARE(window.model()->rowCount(), 1);
        // The first bin is the next bar to the right.
        QTest::keyClick(histogram, Qt::Key_Right);
        QTest::keyClick(histogram, Qt::Key_Return);
        QCOMPARE(std::uint64_t(window.model()->rowCount()), histogram->picture().bins.counts[0]);
    }

    void aBandFieldSelectsAllAndAnswersARefusedKey()
    {
        TLotForm window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *low = window.findChild<NumericEdit *>(QStringLiteral("lowEdit"));
        TypeInto(window, "lowEdit", "360");
        QCOMPARE(low->text(), QStringLiteral("360"));
        low->setFocus();
        low->deselect();
        low->end(false);
        QTest::keyClick(low, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(low->selectedText(), QStringLiteral("360"));
        QTest::keyClicks(low, "350");
        QCOMPARE(low->text(), QStringLiteral("350"));
        // A letter is refused, and the window says so.
        low->deselect();
        low->end(false);
        QTest::keyClick(low, Qt::Key_X);
        QCOMPARE(low->text(), QStringLiteral("350"));
        QTRY_VERIFY(window.statusBar()->currentMessage().contains(QLatin1String("was not taken")));
    }

    void theDensityAndTheWholeStatusShowAtTheDefaultSize()
    {
        TLotForm window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(Loaded(window, ExampleLot));
        const auto *table = window.findChild<QTableView *>(QStringLiteral("lotTable"));
        const int status = window.model()->statusColumn();
        const int density = window.model()->densityColumn();
        QVERIFY(table->columnViewportPosition(density) >= 0);
        // The longest reason of the example, whole, inside the view.
        int widest = 0;
        for (int row = 0; row < window.model()->rowCount(); ++row)
            widest = std::max(widest, table->fontMetrics().horizontalAdvance(
                                          window.model()->index(row, status).data().toString()));
        QVERIFY2(table->columnViewportPosition(status) + widest <= table->viewport()->width(),
                 qPrintable(QStringLiteral("%1 + %2 > %3")
                                .arg(table->columnViewportPosition(status))
                                .arg(widest)
                                .arg(table->viewport()->width())));
    }

    void ctrlCCopiesTheSelectedRowsAsCsv()
    {
        TLotForm window;
        window.show();
        QVERIFY(Loaded(window, ExampleLot));
        auto *table = window.findChild<QTableView *>(QStringLiteral("lotTable"));
        table->setFocus();
        table->selectRow(9);
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
        const QString copied = QGuiApplication::clipboard()->text();
        QVERIFY2(copied.startsWith(QStringLiteral("row,lot,package,")), qPrintable(copied));
        QVERIFY2(copied.endsWith(QStringLiteral(
                     "\n10,D-2417,10,M2,12,J. Lindqvist,18O,60,150,1251,letter O typed for zero,,"
                     "invalid: package_diameter '18O'\n")),
                 qPrintable(copied));
    }

    void exportsWhatTheCommandWritesAndAReport()
    {
        TLotForm window;
        window.show();
        QVERIFY(Loaded(window, ExampleLot));
        TypeInto(window, "lowEdit", "360");
        TypeInto(window, "highEdit", "372");
        QTemporaryDir directory;
        const QString csv = directory.filePath("checked.csv");
        QCOMPARE(window.exportCsv(csv), QString());
        QFile written(csv);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), CommandOutput({"--range", "360:372", ExampleLot}));

        const QString pdf = directory.filePath("report.pdf");
        QCOMPARE(window.exportReport(pdf), QString());
        QFile report(pdf);
        QVERIFY(report.open(QIODevice::ReadOnly));
        QVERIFY(report.read(5) == "%PDF-");
        QCOMPARE(window.exportHistogram(directory.filePath("histogram.png")), QString());
        QVERIFY(!QImage(directory.filePath("histogram.png")).isNull());
#if defined(VARLO_HAVE_SVG)
        QCOMPARE(window.exportHistogram(directory.filePath("histogram.svg")), QString());
        QFile svg(directory.filePath("histogram.svg"));
        QVERIFY(svg.open(QIODevice::ReadOnly));
        QVERIFY(svg.readAll().contains("<svg"));
#else
        // Without Qt SVG the export says so instead of writing a PNG under an SVG name.
        QVERIFY(!window.exportHistogram(directory.filePath("histogram.svg")).isEmpty());
        QVERIFY(!QFile::exists(directory.filePath("histogram.svg")));
#endif

        // A lot file changed since it was read is not exported as if it were
        // the same lot.
        const QString copy = directory.filePath("lot.csv");
        QVERIFY(QFile::copy(ExampleLot, copy));
        QVERIFY(Loaded(window, copy));
        QFile changed(copy);
        QVERIFY(changed.open(QIODevice::Append));
        changed.write("D-2417,17,M3,5,A. Ferreira,180,60,150,1250,\n");
        changed.close();
        QVERIFY(window.exportCsv(csv).contains(QStringLiteral("changed")));
    }

    // The file is fingerprinted as it is read; an export or a report reads it
    // again and refuses bytes other than those loaded, even where the size
    // and the modification time stay as they were.
    void aChangedFileIsNeverExportedAsTheOneLoaded_data()
    {
        QTest::addColumn<QByteArray>("change");
        QTest::addColumn<bool>("sameTime");
        QTest::newRow("a row added")
            << QByteArray("D-2417,17,M3,5,A. Ferreira,180,60,150,1250,\n") << false;
        QTest::newRow("a digit changed, size and time kept") << QByteArray() << true;
    }

    void aChangedFileIsNeverExportedAsTheOneLoaded()
    {
        QFETCH(QByteArray, change);
        QFETCH(bool, sameTime);
        QTemporaryDir directory;
        const QString copy = directory.filePath("lot.csv");
        QVERIFY(QFile::copy(ExampleLot, copy));
        QVERIFY(QFile(copy).setPermissions(QFile::ReadOwner | QFile::WriteOwner));
        TLotForm window;
        window.show();
        QVERIFY(Loaded(window, copy));
        const QString csv = directory.filePath("checked.csv");
        const QString pdf = directory.filePath("report.pdf");
        QCOMPARE(window.exportCsv(csv), QString());
        QVERIFY(QFile::remove(csv));

        QFile file(copy);
        QVERIFY(file.open(QIODevice::ReadWrite));
        const QDateTime modified = file.fileTime(QFileDevice::FileModificationTime);
        QByteArray bytes = file.readAll();
        if (change.isEmpty()) {
            const qsizetype at = bytes.indexOf(",1250");
            QVERIFY(at > 0);
            bytes[at + 4] = '1';
        } else {
            bytes += change;
        }
        QVERIFY(file.seek(0));
        QCOMPARE(file.write(bytes), bytes.size());
        file.close();
        if (sameTime) {
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
            file.close();
            QCOMPARE(QFileInfo(copy).lastModified(), modified);
        }

        QVERIFY(window.exportCsv(csv).contains(QStringLiteral("changed since it was loaded")));
        QVERIFY(!QFile::exists(csv));
        QVERIFY(window.exportReport(pdf).contains(QStringLiteral("changed since it was loaded")));
        QVERIFY(!QFile::exists(pdf));
        // Read again, it is the lot shown and exported.
        QVERIFY(Loaded(window, copy));
        QCOMPARE(window.exportCsv(csv), QString());
        QCOMPARE(window.exportReport(pdf), QString());
    }

    // A lot whose reading a fault stopped shows the rows before it, and its
    // report can still be made: the fingerprint taken while loading covers the
    // whole file, as the report's reading of it does.
    void aLotStoppedByAFaultStillHasItsReport()
    {
        QTemporaryDir directory;
        const QString open = directory.filePath("open.csv");
        // The overlong cell stops the reading well before the file's end.
        QByteArray bytes = "package_diameter,tube_diameter,traverse,yarn_weight\n"
                           "180,60,150,1250\n181,60,150,\"";
        bytes += QByteArray(qsizetype(lot::CsvReader::MaxCellBytes) + 1, '7') + "\"\n";
        for (int i = 0; i < 80000; ++i)
            bytes += "182,60,150,1249\n";
        WriteFile(open, bytes);
        TLotForm window;
        window.show();
        Loaded(window, open);
        QCOMPARE(window.model()->rowCount(), 1);
        QVERIFY(QFileInfo(open).size() > qint64(lot::CsvReader::MaxCellBytes) + 4 * 256 * 1024);
        // Marked for as long as the lot is shown, in the window, the summary
        // and the report; the CSV export refuses it, as the command does.
        const auto *mark = window.findChild<QLabel *>(QStringLiteral("partialLabel"));
        QVERIFY(mark->isVisible());
        QVERIFY(mark->text().contains(QLatin1String("Read only in part")));
        QVERIFY(!window.loadError().isEmpty());
        QVERIFY(mark->text().contains(window.loadError()));
        QVERIFY(SummaryValue(window, "reading stopped").startsWith(window.loadError()));
        QVERIFY(!window.exportCsv(directory.filePath("checked.csv")).isEmpty());
        const QString pdf = directory.filePath("report.pdf");
        QCOMPARE(window.exportReport(pdf), QString());
        if (ReadsPdfText)
            QVERIFY(PdfText(pdf).contains(QLatin1String("READ ONLY IN PART")));
        QVERIFY(Loaded(window, ExampleLot));
        QVERIFY(!mark->isVisible());
    }

    // The report carries the window's grouping: the group table with the hard
    // spindle first and marked, its box, and the run with the drift; without a
    // grouping it says so.
    void theReportCarriesTheGroupsAndTheRun()
    {
        TLotForm window;
        QVERIFY(Loaded(window, QStringLiteral(VARLO_SPINDLE_LOT)));
        TypeInto(window, "lowEdit", "350");
        TypeInto(window, "highEdit", "450");
        QTemporaryDir directory;
        const QString pdf = directory.filePath("report.pdf");
        QCOMPARE(window.exportReport(pdf), QString());
        if (ReadsPdfText) {
            const QString text = PdfText(pdf);
            QVERIFY2(text.contains(QLatin1String("Grouping: none.")), qPrintable(text));
            QVERIFY2(text.contains(QLatin1String("trend: the density rises by ")),
                     qPrintable(text));
        }

        QVERIFY(window.groupView()->groupBy(QStringLiteral("machine"), QStringLiteral("spindle")));
        QCOMPARE(window.exportReport(pdf), QString());
        if (!ReadsPdfText)
            QSKIP("the report's words are read where pdftotext runs");
        const QString text = PdfText(pdf);
        for (const char *needed :
             {"Grouping: by machine and spindle.",
              "One group differs from the rest of the lot: M2 7 (higher).", "Cpk",
              "trend: the density rises by ", "beyond the limits: 9 (row 26, ", ", row 159, "})
            QVERIFY2(text.contains(QLatin1String(needed)), qPrintable(needed + (": " + text)));
        // The table's first row, and the first box, is the hard spindle's.
        const QString table = text.section(QLatin1String("p (Holm) differs "), 1);
        QVERIFY2(table.startsWith(QLatin1String("M2 7 8 ")), qPrintable(table.left(200)));
        QCOMPARE(table.count(QLatin1String("higher")), 1);
        const QString boxes =
            text.section(QStringLiteral("Marked ▲ or ▼: the groups that differ. "), 1);
        QVERIFY2(boxes.startsWith(QStringLiteral("▲ M2 7 ")), qPrintable(boxes.left(200)));
    }

    // A few hundred groups take as many pages as they need: every group is in
    // the table and has its box, and nothing runs past a page's foot.
    void aReportOfManyGroupsGoesOnOverPages()
    {
        QTemporaryDir directory;
        QByteArray bytes = "spindle,package_diameter,tube_diameter,traverse,yarn_weight\n";
        for (int group = 1; group <= 300; ++group) {
            for (const char *weight : {"1250", "1262"})
                bytes += "S" + QByteArray::number(1000 + group) + ",180,60,150," + weight + "\n";
        }
        const QString lot = directory.filePath("many.csv");
        WriteFile(lot, bytes);
        TLotForm window;
        QVERIFY(Loaded(window, lot));
        QVERIFY(window.groupView()->groupBy(QStringLiteral("spindle")));
        const QString pdf = directory.filePath("report.pdf");
        QCOMPARE(window.exportReport(pdf), QString());
        if (!ReadsPdfText)
            QSKIP("the report's words are read where pdftotext runs");
        QProcess process;
        process.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY(process.waitForFinished(60000));
        const QStringList pages =
            QString::fromUtf8(process.readAllStandardOutput()).split(u'\f', Qt::SkipEmptyParts);
        QVERIFY2(pages.size() > 4, qPrintable(QString::number(pages.size())));
        for (qsizetype page = 0; page < pages.size(); ++page) {
            // The footer is the last words of every page.
            QVERIFY2(pages[page].simplified().endsWith(QStringLiteral("page %1").arg(page + 1)),
                     qPrintable(pages[page].right(300)));
        }
        const QString text = pages.join(u' ');
        for (int group = 1; group <= 300; ++group) {
            // Once in the table, once beside its box.
            QCOMPARE(text.count("S" + QString::number(1000 + group)), 2);
        }
    }

    // Every export goes through a temporary file: a failure says why and leaves
    // the file there was; a device is written, never replaced.
    void exportsThatFailSayWhyAndKeepTheOldFile()
    {
        TLotForm window;
        window.show();
        QVERIFY(Loaded(window, ExampleLot));
        QTemporaryDir directory;
        const QString missing = directory.filePath("missing/report.pdf");
        QVERIFY(window.exportReport(missing).contains(QLatin1String("does not exist")));
        QVERIFY(window.exportHistogram(directory.filePath("missing/h.png"))
                    .contains(QLatin1String("does not exist")));
        QVERIFY(window.exportCsv(directory.filePath("missing/c.csv"))
                    .contains(QLatin1String("does not exist")));
#if defined(Q_OS_LINUX)
        QVERIFY(window.exportReport(QStringLiteral("/dev/full"))
                    .contains(QLatin1String("No space left on device")));
        QCOMPARE(window.exportHistogram(QStringLiteral("/dev/null")), QString());
        QVERIFY(!QFileInfo(QStringLiteral("/dev/null")).isFile());

        // A disk that fills up on the way, as a file size limit makes it.
        const QStringList targets{directory.filePath("report.pdf"), directory.filePath("h.png"),
                                  directory.filePath("h.svg"), directory.filePath("c.csv")};
        for (const QString &path : targets)
            WriteFile(path, "earlier");
        rlimit limit{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &limit), 0);
        const rlimit before = limit;
        const auto signal = std::signal(SIGXFSZ, SIG_IGN);
        limit.rlim_cur = 512; // less than each of them
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limit), 0);
        const QStringList errors{window.exportReport(targets[0]),
                                 window.exportHistogram(targets[1]),
                                 window.exportHistogram(targets[2]), window.exportCsv(targets[3])};
        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, signal);
        for (int i = 0; i < targets.size(); ++i) {
#if !defined(VARLO_HAVE_SVG)
            if (i == 2)
                continue;
#endif
            QVERIFY2(errors[i].contains(QLatin1String("File too large")),
                     qPrintable(targets[i] + ": " + errors[i]));
            QFile kept(targets[i]);
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), QByteArray("earlier"));
        }
        QCOMPARE(QDir(directory.path()).entryList(QDir::Files).size(), targets.size());
#endif
    }

    void aBadFileGetsTheCommandsMessageAndKeepsTheLotShown()
    {
        QTemporaryDir directory;
        const QString bad = directory.filePath("bad.csv");
        QFile file(bad);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("lot,package,tube_diameter\nA,1,60\n");
        file.close();
        TLotForm window;
        window.show();
        QVERIFY(Loaded(window, ExampleLot));
        QVERIFY(!Loaded(window, bad));
        QCOMPARE(window.model()->rowCount(), 18);
        const auto *box = window.findChild<QMessageBox *>();
        QVERIFY(box);
        QVERIFY2(box->text().contains(QStringLiteral("bad.csv: missing columns")),
                 qPrintable(box->text()));
        QVERIFY(!Loaded(window, directory.filePath("absent.csv")));
        qDeleteAll(window.findChildren<QMessageBox *>());

        // A quote left open stops the reading where the command stops: the
        // rows before it are shown, and the message names the row.
        const QString open = directory.filePath("open.csv");
        QFile openFile(open);
        QVERIFY(openFile.open(QIODevice::WriteOnly));
        openFile.write("package_diameter,tube_diameter,traverse,yarn_weight\n180,60,150,1250\n"
                       "181,60,150,\"1262\n182,60,150,1249\n");
        openFile.close();
        QVERIFY(Loaded(window, open));
        QCOMPARE(window.model()->rowCount(), 1);
        QTRY_VERIFY(window.findChild<QMessageBox *>());
        QVERIFY2(window.findChild<QMessageBox *>()->text().contains(
                     QStringLiteral("open.csv: unterminated quote in row 2")),
                 qPrintable(window.findChild<QMessageBox *>()->text()));
    }

    void cancellingStopsReadingAndKeepsWhatWasShown()
    {
        QTemporaryDir directory;
        const QString big = directory.filePath("big.csv");
        QFile file(big);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("package_diameter,tube_diameter,traverse,yarn_weight\n");
        QByteArray rows;
        for (int i = 0; i < 20000; ++i)
            rows += "180,60,150,1250\n181,60,150,1262\n";
        for (int i = 0; i < 10; ++i)
            file.write(rows);
        file.close();
        TLotForm window;
        window.show();
        QVERIFY(Loaded(window, ExampleLot));
        QSignalSpy finished(&window, &TLotForm::loadFinished);
        window.openFile(big);
        QVERIFY(window.isLoading());
        QPushButton *cancel = CancelButton(window);
        QVERIFY(cancel && cancel->isVisible());
        QTest::mouseClick(cancel, Qt::LeftButton);
        QVERIFY(finished.wait(20000));
        QCOMPARE(finished.constFirst().constFirst().toBool(), false);
        QCOMPARE(window.model()->rowCount(), 18);
        QVERIFY(!window.findChild<QMessageBox *>());
        // Read to the end, it replaces the lot.
        QVERIFY(Loaded(window, big));
        QCOMPARE(window.model()->rowCount(), 400000);
    }

    // A Cancel that comes once the thread has read the whole file, before the
    // window has taken the lot, still keeps the lot shown before.
    void aCancelAfterTheReadingIsStillFinal()
    {
        QTemporaryDir directory;
        const QString other = directory.filePath("other.csv");
        WriteFile(other, "package_diameter,tube_diameter,traverse,yarn_weight\n180,60,150,1250\n");
        TLotForm window;
        window.show();
        QVERIFY(Loaded(window, ExampleLot));
        QSignalSpy finished(&window, &TLotForm::loadFinished);
        window.openFile(other);
        LotLoader *loader = nullptr;
        for (LotLoader *child : window.findChildren<LotLoader *>()) {
            if (child->path() == other)
                loader = child;
        }
        QVERIFY(loader && loader->wait(20000));
        CancelButton(window)->click();
        QVERIFY(finished.wait(20000));
        QCOMPARE(finished.constFirst().constFirst().toBool(), false);
        QCOMPARE(window.model()->rowCount(), 18);
        QVERIFY(!window.findChild<QMessageBox *>());
    }

#if defined(Q_OS_UNIX)
    // A lot still being read, here from a pipe whose writer has not come, is
    // replaced at once: the window waits for nothing of the reading it drops.
    void replacingALotStillBeingReadWaitsForNothing()
    {
        QTemporaryDir directory;
        const QString pipe = directory.filePath("pipe.csv");
        QCOMPARE(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        TLotForm window;
        window.show();
        window.openFile(pipe);
        QPointer<LotLoader> replaced = window.findChild<LotLoader *>();
        QVERIFY(replaced && replaced->path() == pipe);
        QVERIFY(Loaded(window, ExampleLot));
        QCOMPARE(window.model()->rowCount(), 18);
        QVERIFY(replaced);
        // Once a writer comes and goes, the reading dropped ends, and goes.
        // It writes nothing: the reading may already be gone, and a write
        // with no reader would end this test with SIGPIPE.
        QVERIFY(QFile(pipe).open(QIODevice::WriteOnly));
        QTRY_VERIFY(replaced.isNull());
        QCOMPARE(window.model()->rowCount(), 18);
    }
#endif

    // Whatever fails on the reading thread, here a receiver of its progress,
    // ends as the loader's error rather than the program.
    void anyFaultWhileReadingBecomesTheError()
    {
        LotLoader loader(ExampleLot, Band{}, std::nullopt);
        connect(
            &loader, &LotLoader::progressed, &loader,
            [] { throw std::runtime_error("a receiver failed"); }, Qt::DirectConnection);
        loader.start();
        QVERIFY(loader.wait(20000));
        QVERIFY(!loader.takeLot());
        QCOMPARE(loader.error(), QStringLiteral("an unexpected fault: a receiver failed"));

        // Likewise for an export's reading of the file.
        LotExport reading(
            [](const ReadProgress &) -> QString { throw std::runtime_error("a writer failed"); });
        reading.start();
        QVERIFY(reading.wait(20000));
        QCOMPARE(reading.error(), QStringLiteral("an unexpected fault: a writer failed"));
    }

    // The exports and the report read the lot file again on a thread of their
    // own, the window waiting with its progress and a Cancel. A Cancel is
    // final: even one that comes once the reading and writing are done, before
    // the window has taken them, leaves the target as it was.
    void anExportsCancelIsFinalAndLeavesTheTarget()
    {
        TLotForm window;
        window.show();
        QVERIFY(Loaded(window, ExampleLot));
        QTemporaryDir directory;
        const QString csv = directory.filePath("checked.csv");
        const QString pdf = directory.filePath("report.pdf");
        // Done whole, the report still carries the file's SHA-256.
        QCOMPARE(window.exportReport(pdf), QString());
        QFile lot(ExampleLot);
        QVERIFY(lot.open(QIODevice::ReadOnly));
        const QByteArray sha256 =
            QCryptographicHash::hash(lot.readAll(), QCryptographicHash::Sha256).toHex();
        if (ReadsPdfText)
            QVERIFY(PdfText(pdf).contains(QString::fromLatin1(sha256)));

        const std::vector<std::function<QString()>> exports{
            [&] { return window.exportCsv(csv); }, [&] { return window.exportReport(pdf); }};
        for (const auto &exportTo : exports) {
            WriteFile(csv, "earlier");
            WriteFile(pdf, "earlier");
            bool cancelled = false;
            // Runs in the loop the export waits in, before the news that its
            // thread has finished, which is queued behind it.
            QMetaObject::invokeMethod(
                &window,
                [&] {
                    auto *reading = window.findChild<LotExport *>();
                    auto *progress = window.findChild<QProgressDialog *>();
                    if (!reading || !progress || !reading->wait(20000))
                        return;
                    progress->findChild<QPushButton *>()->click();
                    cancelled = true;
                },
                Qt::QueuedConnection);
            QVERIFY(!exportTo().isEmpty());
            QVERIFY(cancelled);
            QVERIFY(window.exportCancelled());
            for (const QString &path : {csv, pdf}) {
                QFile kept(path);
                QVERIFY(kept.open(QIODevice::ReadOnly));
                QCOMPARE(kept.readAll(), QByteArray("earlier"));
            }
            QCOMPARE(QDir(directory.path()).entryList(QDir::Files).size(), 2);
            QVERIFY(!window.findChild<QProgressDialog *>());
            QVERIFY(!window.findChild<QMessageBox *>());
        }
        // Not cancelled, it is the command's output again.
        QCOMPARE(window.exportCsv(csv), QString());
        QVERIFY(!window.exportCancelled());
        QFile written(csv);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), CommandOutput({ExampleLot}));

        // The reading itself stops where its progress says so.
        std::string output;
        const QString stopped = WriteCommandOutput(
            LotSource::file(ExampleLot), {},
            [&output](std::string_view bytes) {
                output += bytes;
                return true;
            },
            {}, [](qint64, qint64) { return false; });
        QVERIFY(!stopped.isEmpty());
        QVERIFY(output.empty());
    }
};

QTEST_MAIN(LotWindowTest)
#include "lot_window_test.moc"
