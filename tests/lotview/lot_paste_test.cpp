// Lots that are no plain UTF-8 CSV file: cells pasted from a spreadsheet, and
// files in a legacy encoding, as the lot window reads, shows and exports them.

#include "lotview/ColumnMapping.h"
#include "lotview/EncodingMenu.h"
#include "lotview/Lot.h"
#include "lotview/LotEntry.h"
#include "lotview/LotText.h"
#include "lotview/SeparatorMenu.h"
#include "ui/Main.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QProcess>
#include <QSettings>
#include <QShortcut>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <string>

using namespace varlo;
using namespace varlo::lotview;

namespace
{

// What a spreadsheet puts on the clipboard for a selection of cells: tabs
// between them, CRLF after each row, decimal commas of a German sheet.
const QString Copied = QStringLiteral("Spindel\tpackage_diameter\ttube_diameter\ttraverse\tyarn_"
                                      "weight\r\n"
                                      "1\t180,0\t60\t150\t1.250\r\n"
                                      "2\t180,5\t60\t150\t1250\r\n"
                                      "3\t18O\t60\t150\t1250\r\n");

// Runs the event loop until a lot is there and no reading is under way, and gives false once 20
// seconds have passed. A lot shown earlier satisfies this as well, so after asking for a second
// reading wait for something that differs in the new lot first.
bool Loaded(TLotForm *window)
{
    return QTest::qWaitFor([window] { return window->hasLot() && !window->isLoading(); }, 20000);
}

// The text a cell displays, with row and column counted from zero. The calculated columns follow
// the file's own, so their index depends on the input: a file of five columns has the density at 5
// and the status at 6, a file of four has the density at 4.
QString Cell(const TLotForm &window, int row, int column)
{
    return window.model()->index(row, column).data().toString();
}

// Goes through the application's top-level widgets, so a test can find a lot window that other
// code has opened. Hidden ones are left out, because a closed window can stay in that list until
// it is deleted.
QList<TLotForm *> LotWindows()
{
    QList<TLotForm *> windows;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<TLotForm *>(widget); window && window->isVisible())
            windows << window;
    }
    return windows;
}

// What varlo-density writes for `input` given these arguments.
QByteArray CommandOutput(const QStringList &arguments, const QByteArray &input)
{
    // A command that cannot be started is not reported here but gives an empty result; the
    // comparison with an exported file, which has at least its header, then fails.
    QProcess process;
    process.start(QStringLiteral(VARLO_DENSITY), arguments);
    process.waitForStarted();
    process.write(input);
    // This gives the command the end of its standard input. Without it, a command reading to the
    // end would go on waiting and the call below would use up its 20 seconds.
    process.closeWriteChannel();
    process.waitForFinished(20000);
    return process.readAllStandardOutput();
}

} // namespace

class LotPasteTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before the first test builds a window. QSettings() without arguments finds its
    // place by the organization name, so a name of its own keeps what the tests store apart from
    // the user's settings.
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName(QStringLiteral("varlo-lot-paste-test"));
    }

    // The three rows hold a grouped weight (1.250 for 1250), a decimal comma and a letter O typed
    // for a zero. The density is the weight over the volume of a hollow cylinder: for 180, 60 and
    // 150 mm that is π / 4 × (180² − 60²) × 150, or 3.393 dm³, and 1250 g give 368.4.
    void pastedCellsAreALotOfTheirOwn()
    {
        QGuiApplication::clipboard()->setText(Copied);
        TLotForm window;
        window.show();
        // The key press needs a window that is already on the screen; sent earlier, it could be
        // lost.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Ctrl+V on the empty window, as a user pastes.
        QTest::keyClick(window.findChild<QTableView *>(), Qt::Key_V, Qt::ControlModifier);
        QVERIFY(Loaded(&window));
        // Just the fixed start of the title is compared, since the time after it differs from run
        // to run.
        QVERIFY2(window.windowTitle().startsWith(QStringLiteral("Check a lot: pasted at ")),
                 qPrintable(window.windowTitle()));
        QCOMPARE(window.model()->rowCount(), 3);
        // Read as a tab-delimited file is: the values show decimal commas
        // (the window shows densities in the user's format).
        QCOMPARE(Cell(window, 0, 5), QStringLiteral("368.4"));
        // 180,5 was read as 180.5: 180.5² − 60² is 28980.25, which makes 3.414 dm³, and 1250 g
        // over that are 366.1.
        QCOMPARE(Cell(window, 1, 5), QStringLiteral("366.1"));
        // A value that is no number does not drop its row, as the count of 3 above shows. The
        // status names the column and quotes the cell as it was pasted, letter O included.
        QVERIFY(Cell(window, 2, 6).contains(QStringLiteral("invalid: package_diameter '18O'")));

        // The export is what the command writes for the same text.
        QTemporaryDir directory;
        const QString exported = directory.filePath(QStringLiteral("pasted.csv"));
        // The export functions return an empty string on success and a message otherwise, so
        // comparing with QString() also prints the message when the export fails.
        QCOMPARE(window.exportCsv(exported), QString());
        QFile file(exported);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Whole files are compared byte for byte, so line ends, quoting and number format have to
        // agree as well as the values. The "-" makes the command read the text from standard
        // input.
        QCOMPARE(file.readAll(), CommandOutput({QStringLiteral("--delimiter"),
                                                QStringLiteral("tab"), QStringLiteral("-")},
                                               Copied.toUtf8()));
        const QString report = directory.filePath(QStringLiteral("pasted.pdf"));
        QCOMPARE(window.exportReport(report), QString());
        QVERIFY(QFile(report).size() > 1000);
    }

    void theMainWindowOpensALotWindowWithThePastedCells()
    {
        QGuiApplication::clipboard()->setText(Copied);
        TMainForm main;
        InstallLotEntry(&main);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        // Ctrl+V stays the fields' paste; Ctrl+Shift+V pastes a lot.
        QTest::keyClick(&main, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
        // The lot window may come up some turns of the event loop after the key press, hence the
        // retry. Exactly one is expected: the windows of the other tests are local objects, gone
        // when their test ends.
        QTRY_COMPARE(LotWindows().size(), 1);
        // A QPointer becomes null when its window is destroyed. That lets the last line check that
        // closing the main window deletes the lot window and does not merely hide it.
        QPointer<TLotForm> lot = LotWindows().constFirst();
        QVERIFY(Loaded(lot));
        QCOMPARE(lot->model()->rowCount(), 3);
        main.close();
        QTRY_VERIFY(lot.isNull());
    }

    void aLegacyFileShowsItsLetters()
    {
        QTemporaryDir directory;
        const QString path = directory.filePath(QStringLiteral("mueller.csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // FC, E9 and B5 are ü, é and µ in Windows-1252 and do not form valid UTF-8 here; no
        // encoding is chosen, so the window has to find out by itself. Mind the letter after such
        // an escape when changing the text: a hex digit there, as in "\xFCber", would be taken
        // into the escape.
        file.write("Name;package_diameter;tube_diameter;traverse;yarn_weight\n"
                   "K. M\xFCller;180;60;150;1250\n"
                   "J. B\xE9rard;180;60;150;12\xB5\n");
        file.close();
        TLotForm window;
        window.show();
        window.openFile(path);
        QVERIFY(Loaded(&window));
        QCOMPARE(Cell(window, 0, 0), QStringLiteral("K. Müller"));
        QCOMPARE(Cell(window, 1, 0), QStringLiteral("J. Bérard"));
        // The weight 12µ is no number, so the status quotes it. The µ in the quotation shows that
        // messages use the decoded text too, not just the cells.
        QVERIFY(Cell(window, 1, 6).contains(QStringLiteral("'12µ'")));
        QCOMPARE(Cell(window, 0, 5), QStringLiteral("368.4"));
    }

    // A ";" file written with decimal points: every row invalid, the window
    // says why beside the table, and the other separator chosen reads it.
    void theOtherDecimalSeparatorIsOfferedNeverGuessed()
    {
        QTemporaryDir directory;
        const QString path = directory.filePath(QStringLiteral("points.csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("package_diameter;tube_diameter;traverse;yarn_weight\n"
                   "180.5;60;150;1250\n180.5;60;150;1250.5\n179.5;60;150;1250\n");
        file.close();
        TLotForm window;
        window.show();
        window.openFile(path);
        QVERIFY(Loaded(&window));
        // The semicolons make the window expect decimal commas. There 180.5 is no number, while
        // 1.250 in the pasted cells is one, its point being followed by a group of three digits.
        // Without a diameter there is no density, and column 4 stays empty.
        QVERIFY(Cell(window, 0, 4).isEmpty());
        // Looks through the labels anew at each call, so the same function shows the hint before
        // the choice and its absence after. findChildren() returns hidden labels too: hiding the
        // hint without clearing its text would still count as present.
        const auto hint = [&window] {
            for (const QLabel *label : window.findChildren<QLabel *>()) {
                if (label->text().contains(QStringLiteral("Most values of")))
                    return label->text();
            }
            return QString();
        };
        QVERIFY2(hint().contains(QStringLiteral("Most values of package_diameter are no numbers "
                                                "with a decimal comma but would be with a "
                                                "decimal point")),
                 qPrintable(hint()));

        auto *menu = window.findChild<SeparatorMenu *>();
        QVERIFY(menu);
        menu->actions().at(1)->trigger(); // a point
        // Right after the choice the first reading's lot may still be shown, and Loaded() could be
        // content with it. Waiting for the new density first makes sure the checks below see the
        // second reading.
        QTRY_COMPARE(Cell(window, 0, 4), QStringLiteral("366.1"));
        QVERIFY(Loaded(&window));
        // 179.5² − 60² is 28620.25, which makes 3.372 dm³, and 1250 g over that are 370.7.
        QCOMPARE(Cell(window, 2, 4), QStringLiteral("370.7"));
        QVERIFY(hint().isEmpty());
        // The export is the command's with the same choice.
        const QString exported = directory.filePath(QStringLiteral("points-checked.csv"));
        QCOMPARE(window.exportCsv(exported), QString());
        QFile written(exported);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QFile source(path);
        QVERIFY(source.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), CommandOutput({QStringLiteral("--decimal-separator"),
                                                   QStringLiteral("."), QStringLiteral("-")},
                                                  source.readAll()));
    }

    // A German header: the window asks which columns hold the values, with
    // the file's columns to choose from, and remembers the answer for the
    // next file with the same header.
    void theFilesOwnColumnNamesAreAskedForOnce()
    {
        // An answer kept from an earlier run would be used without asking, and the dialog awaited
        // below would never come.
        QSettings().remove(QStringLiteral("lot/columns"));
        QTemporaryDir directory;
        const QByteArray header = "Wickeldurchmesser;H\xFClsendurchmesser;Hub;Garngewicht\n";
        // Both files get the same header bytes, since the answer is remembered for the header. The
        // file is closed when the function returns, so its content is written out before a window
        // opens it.
        const auto write = [&directory, &header](const char *name, const QByteArray &rows) {
            const QString path = directory.filePath(QString::fromLatin1(name));
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write(header + rows);
            return path;
        };
        const QString first = write("first.csv", "180;60;150;1250\n");
        TLotForm window;
        window.show();
        window.openFile(first);
        ColumnMappingDialog *dialog = nullptr;
        // The assignment inside the condition keeps the pointer for the steps below, as soon as a
        // retry finds the dialog.
        QTRY_VERIFY((dialog = window.findChild<ColumnMappingDialog *>()) != nullptr);
        QVERIFY(!window.hasLot());
        const std::pair<const char *, QString> answers[] = {
            {"package_diameter", QStringLiteral("Wickeldurchmesser")},
            {"tube_diameter", QStringLiteral("Hülsendurchmesser")},
            {"traverse", QStringLiteral("Hub")},
            {"yarn_weight", QStringLiteral("Garngewicht")},
        };
        for (const auto &[needed, column] : answers) {
            QComboBox *choice = nullptr;
            for (QComboBox *box : dialog->findChildren<QComboBox *>()) {
                // The boxes are told apart by their accessible name, which is the needed column's
                // name, so their order in the dialog does not matter.
                if (box->accessibleName() == QLatin1String(needed))
                    choice = box;
            }
            QVERIFY2(choice, needed);
            // Greater than zero rules out two cases: −1, which findText() gives for a name not in
            // the list, and 0, the entry ahead of the file's columns.
            QVERIFY(choice->findText(column) > 0);
            choice->setCurrentIndex(choice->findText(column));
        }
        dialog->accept();
        QVERIFY(Loaded(&window));
        QCOMPARE(Cell(window, 0, 4), QStringLiteral("368.4"));

        const QString second = write("second.csv", "180;60;150;1500\n");
        TLotForm other;
        other.show();
        other.openFile(second);
        // Were the question asked again, no lot would appear and this would run into its time
        // limit. The next line then checks that no dialog was made at all.
        QVERIFY(Loaded(&other));
        QVERIFY(!other.findChild<ColumnMappingDialog *>());
        QCOMPARE(Cell(other, 0, 4), QStringLiteral("442.1"));
        // The export is the command's with the same names.
        const QString exported = directory.filePath(QStringLiteral("second-checked.csv"));
        QCOMPARE(other.exportCsv(exported), QString());
        QFile written(exported);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // The command gets the header in its legacy bytes but the column names as Unicode text, so
        // the two match only if the command decodes the file as the window does.
        QCOMPARE(written.readAll(),
                 CommandOutput({"--column", "package_diameter=Wickeldurchmesser", "--column",
                                "tube_diameter=Hülsendurchmesser", "--column", "traverse=Hub",
                                "--column", "yarn_weight=Garngewicht", "-"},
                               header + "180;60;150;1500\n"));
    }

    // The decoding on its own, in chunks that cut every sequence somewhere.
    void textIsDecodedWhateverTheChunks_data()
    {
        // An empty encoding asks for detection; a name fixes the encoding. The expected result is
        // written as UTF-8 bytes, so it does not depend on how this source file is read.
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("utf8");
        QTest::newRow("UTF-8 stays") << QByteArray() << QByteArray("a;M\xC3\xBCller\n\xE2\x82\xAC")
                                     << QByteArray("a;M\xC3\xBCller\n\xE2\x82\xAC");
        // FC cannot stand in UTF-8, so from there on the bytes are Windows-1252: 80 becomes the
        // euro sign, and 81, which has no character there, becomes the replacement character EF BF
        // BD.
        QTest::newRow("Windows-1252 from the first byte that is not UTF-8")
            << QByteArray() << QByteArray("abc;M\xFCller\x80\x81\n")
            << QByteArray("abc;M\xC3\xBCller\xE2\x82\xAC\xEF\xBF\xBD\n");
        // C3 opens a sequence of two bytes, and that the second is missing shows only at the end
        // of the input. It then counts as Windows-1252, where C3 is Ã, in UTF-8 C3 83.
        QTest::newRow("UTF-8 cut short at the end")
            << QByteArray() << QByteArray("ab\xC3") << QByteArray("ab\xC3\x83");
        // The length of 6 is needed because the text holds zero bytes, at the first of which the
        // array would otherwise end. The literal is split after FE so that the following "a" is
        // not read as a further hex digit.
        QTest::newRow("UTF-16 is left to the lot reading") << QByteArray()
                                                           << QByteArray("\xFF\xFE"
                                                                         "a\0\xFC\0",
                                                                         6)
                                                           << QByteArray("\xFF\xFE"
                                                                         "a\0\xFC\0",
                                                                         6);
        // Each legacy encoding the menu offers, by letters that tell it from
        // the others.
        QTest::newRow("ISO-8859-15") << QByteArray("ISO-8859-15") << QByteArray("\xA4;\xFC")
                                     << QByteArray("\xE2\x82\xAC;\xC3\xBC");
        QTest::newRow("Windows-1252") << QByteArray("windows-1252") << QByteArray("\x80;\x9E")
                                      << QByteArray("\xE2\x82\xAC;\xC5\xBE");
        QTest::newRow("Windows-1250") << QByteArray("windows-1250") << QByteArray("\x8A;\xF8")
                                      << QByteArray("\xC5\xA0;\xC5\x99");
        QTest::newRow("Windows-1251") << QByteArray("windows-1251") << QByteArray("\xC0;\xFF")
                                      << QByteArray("\xD0\x90;\xD1\x8F");
        QTest::newRow("Windows-1254") << QByteArray("windows-1254") << QByteArray("\xD0;\xFD")
                                      << QByteArray("\xC4\x9E;\xC4\xB1");
        QTest::newRow("IBM 850") << QByteArray("IBM850") << QByteArray("\x81;\x9C")
                                 << QByteArray("\xC3\xBC;\xC2\xA3");
        QTest::newRow("Mac OS Roman") << QByteArray("macintosh") << QByteArray("\x8A;\xA7")
                                      << QByteArray("\xC3\xA4;\xC3\x9F");
    }

    // Decodes each row in pieces of 1, 2, 3 and 1000 bytes, with a new LotText each time because
    // it carries unfinished sequences from one piece to the next. In pieces of one byte the euro
    // sign E2 82 AC takes three calls. finish() has to follow the last piece, or a sequence still
    // held back would be missing.
    void textIsDecodedWhateverTheChunks()
    {
        QFETCH(QByteArray, encoding);
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, utf8);
        for (const qsizetype chunk : {1, 2, 3, 1000}) {
            LotText text(encoding);
            QVERIFY(text.isValid());
            std::string decoded;
            for (qsizetype at = 0; at < bytes.size(); at += chunk) {
                const QByteArray piece = bytes.mid(at, chunk);
                decoded +=
                    text.decode(std::string_view(piece.constData(), std::size_t(piece.size())));
            }
            decoded += text.finish();
            QCOMPARE(QByteArray::fromStdString(decoded), utf8);
        }
        QVERIFY(!LotText("no-such-encoding").isValid());
    }

    // Every encoding is offered on every platform: Qt for Windows decodes
    // none of the legacy ones itself.
    void theMenuOffersEveryEncoding()
    {
        EncodingMenu menu;
        QSignalSpy chosen(&menu, &EncodingMenu::encodingChosen);
        for (QAction *action : menu.actions())
            action->trigger();
        QByteArrayList names;
        for (const QList<QVariant> &arguments : chosen)
            names << arguments.constFirst().toByteArray();
        // The list is compared in the menu's order, so a moved, missing or doubled entry fails as
        // well. The empty name at the front is the value that stands for detection in the decoding
        // test.
        QCOMPARE(names, (QByteArrayList{"", "UTF-8", "windows-1252", "ISO-8859-15", "windows-1250",
                                        "windows-1251", "windows-1254", "IBM850", "macintosh"}));
    }
};

QTEST_MAIN(LotPasteTest)
#include "lot_paste_test.moc"
