// The lot window as a working tool: sorting and the file's order, the view's
// export, reloading a file changed on disk, recent lots, excluded rows and
// the help.

#include "lotview/Lot.h"

#include "lotview/GroupModel.h"
#include "lotview/GroupView.h"
#include "lotview/HistogramView.h"
#include "lotview/LotFileBar.h"
#include "lotview/LotHelp.h"
#include "lotview/NoticeBar.h"
#include "lotview/RecentLots.h"
#include "lotview/RunChart.h"
#include "lotview/ViewExport.h"
#include "regional/FieldSeparators.h"
#include "tests/lotview/lot_window_support.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSaveFile>
#include <QSettings>
#include <QSignalSpy>
#include <QSplitter>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <numeric>

using namespace varlo;
using namespace varlo::lotview;
using namespace lot_window_support;

namespace
{

// The tests below count on details of this lot: its 18 rows, machine and spindle in columns 2 and
// 3, row 2 being in order and row 13 lying above the band. A change to the example has to keep
// these or change the tests with it.
const QString ExampleLot = QStringLiteral(VARLO_EXAMPLE_LOT);

// A file that cannot be opened gives the same empty array as an empty file. Two unreadable files
// would therefore compare as equal, so the export's own result has to be checked before its bytes
// are.
QByteArray Bytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::uint64_t HistogramCount(const TLotForm &window)
{
    const lot::Bins &bins = window.findChild<HistogramView *>()->picture().bins;
    // The sum starts from the rows outside the drawn range and adds those in the bins, so it is
    // the number of rows the histogram accounts for wherever its edges lie.
    return std::accumulate(bins.counts.begin(), bins.counts.end(), bins.below + bins.above);
}

// The file's row numbers of the rows as the table shows them.
QStringList ShownRows(const TLotForm &window)
{
    QStringList rows;
    // The numbers come from the vertical header and stay with their rows through sorting and
    // filtering. Comparing two such lists therefore shows a change of order, or rows that were
    // filtered out.
    for (int row = 0; row < window.model()->rowCount(); ++row)
        rows << window.model()->headerData(row, Qt::Vertical).toString();
    return rows;
}

} // namespace

// The tests share two things outside the class: the stored settings, which are cleared around each
// test, and the current separators, which are set once for the whole run. A test that changes the
// separators has to put them back itself.
class LotToolsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName(QStringLiteral("varlo-lot-tools-test"));
        // Decimal point and grouping comma, whatever the desktop uses, because the tests compare
        // displayed numbers such as 366.1 as text.
        SetCurrentSeparators(Separators{u'.', u','});
    }

    // Clearing before a test as well as after it also covers a run that was broken off and left
    // its recent lots or window size behind.
    void init() { QSettings().clear(); }
    void cleanup() { QSettings().clear(); }

    // Clicking the headers sorts by machine, then spindle; the row-number
    // corner puts the file's order back.
    void theCornerPutsTheFilesOrderBack()
    {
        TLotForm window;
        window.show();
        QVERIFY(Loaded(window, ExampleLot));
        auto *table = window.findChild<QTableView *>(QStringLiteral("lotTable"));
        QHeaderView *header = table->horizontalHeader();
        // Taken before the first click, as the order the corner has to bring back.
        const QStringList fileOrder = ShownRows(window);
        // The position within the viewport allows for a scrolled header. Five pixels in from the
        // section's left edge keep the click off the border between two sections, where it would
        // be taken for a resize.
        const auto clickHeader = [&](int column) {
            QTest::mouseClick(
                header->viewport(), Qt::LeftButton, {},
                QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
        };
        // The column clicked last is the main key, and the earlier order remains among equal
        // values, so the lesser key is clicked first. Take machine/spindle pairs 2/1, 1/2, 1/1: by
        // spindle they become 2/1, 1/1, 1/2, then by machine 1/1, 1/2, 2/1.
        clickHeader(3); // spindle
        clickHeader(2); // machine
        QCOMPARE(header->sortIndicatorSection(), 2);
        QStringList sorted = ShownRows(window);
        QVERIFY(sorted != fileOrder);
        // Compares each row with the one before it. Machines are compared as text but spindles as
        // numbers, since as text 10 would come before 9.
        for (int row = 1; row < window.model()->rowCount(); ++row) {
            const auto cell = [&](int r, int column) {
                return window.model()->index(r, column).data().toString();
            };
            // Within a machine the spindles ascend.
            QVERIFY(cell(row - 1, 2) < cell(row, 2) ||
                    (cell(row - 1, 2) == cell(row, 2) &&
                     cell(row - 1, 3).toInt() <= cell(row, 3).toInt()));
        }
        // QTableView has no function that returns its corner button, so it is looked up as a
        // button directly below the table. Searching deeper could find a button belonging to some
        // other part of the table.
        auto *corner = table->findChild<QAbstractButton *>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(corner);
        QTest::mouseClick(corner, Qt::LeftButton);
        QCOMPARE(ShownRows(window), fileOrder);
        // The arrow in the header and the model's list of sort columns have to be reset along with
        // the rows; otherwise the header would claim an order the rows no longer have.
        QCOMPARE(header->sortIndicatorSection(), -1);
        QVERIFY(window.model()->sortColumns().empty());
        // The corner no longer selects every row.
        QVERIFY(table->selectionModel()->selectedRows().isEmpty());
    }

    // "Export view" writes the rows as shown, in the user's number format;
    // "Export CSV" stays the command's whole output.
    void exportsTheViewAsShown()
    {
        TLotForm window;
        QVERIFY(Loaded(window, ExampleLot));
        // Filter and sorting together make the view differ from the file both in which rows it has
        // and in their order.
        window.model()->setProblemsOnly(true);
        window.model()->sort(window.model()->statusColumn(), Qt::DescendingOrder);
        const QStringList shown = ShownRows(window);
        // At least two rows are needed for their order to mean anything, and fewer than the file's
        // 18 for the filter to have done something.
        QVERIFY(shown.size() >= 2 && shown.size() < 18);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("view.csv"));
        // With a decimal comma the fields are separated by semicolons, as the header checked below
        // shows. The separators are put back before the first check, because a failing check
        // leaves the test at once and neither init() nor cleanup() resets them.
        SetCurrentSeparators(Separators{u',', u'.'});
        const QString error = WriteViewCsv(*window.model(), path);
        SetCurrentSeparators(Separators{u'.', u','});
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines =
            QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), shown.size() + 1);
        QVERIFY(lines[0].startsWith(QStringLiteral("row;lot;package;machine;")));
        QVERIFY(lines[0].endsWith(QStringLiteral(";density (g/dm3);status")));
        for (qsizetype i = 0; i < shown.size(); ++i) {
            // The accessible text is the status in words, without the mark the displayed text may
            // carry. In the file a status may stand in quotation marks, which is why the line may
            // also end with one.
            const QString status = window.model()
                                       ->index(int(i), window.model()->statusColumn())
                                       .data(Qt::AccessibleTextRole)
                                       .toString();
            QVERIFY(lines[i + 1].startsWith(shown[i] + u';'));
            QVERIFY2(lines[i + 1].endsWith(status) || lines[i + 1].endsWith(status + u'"'),
                     qPrintable(lines[i + 1]));
        }
        // A file that cannot be written says why and leaves nothing behind.
        QVERIFY(!WriteViewCsv(*window.model(), dir.filePath(QStringLiteral("no/such/view.csv")))
                     .isEmpty());
    }

    // A file changed on disk is noticed, also when saved through a new file
    // renamed over it, but the rows shown stay until the user reloads; a
    // deleted file is told apart; pasted text has nothing to reload.
    void noticesAChangedFileAndReloadsOnlyWhenAsked()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("lot.csv"));
        QVERIFY(QFile::copy(ExampleLot, path));
        // QFile::copy() takes over the permissions too, and the example may be read-only; the test
        // writes to its copy later.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        TLotForm window;
        window.show();
        QVERIFY(Loaded(window, path));
        auto *bar = window.findChild<LotFileBar *>();
        auto *reload = window.findChild<QAction *>(QStringLiteral("reloadAction"));
        QVERIFY(bar && reload);
        QVERIFY(bar->isHidden());
        QVERIFY(reload->isEnabled());
        QCOMPARE(reload->shortcut(), QKeySequence(Qt::Key_F5));

        // QSaveFile writes a temporary file and commit() renames it over the path, so the path
        // then belongs to a different file. A failing check in here leaves just this function, not
        // the test.
        const auto save = [&](const QByteArray &bytes) {
            QSaveFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
            QVERIFY(file.commit());
        };
        const QByteArray threeRows = "lot,package_diameter,tube_diameter,traverse,yarn_weight\n"
                                     "A,180,60,150,1250\nA,181,60,150,1262\nA,179,60,150,1238\n";
        save(threeRows);
        // News of a change on disk arrives through the event loop with some delay, so the bar gets
        // up to five seconds. The count of 18 after it shows that noticing alone has reloaded
        // nothing.
        QTRY_VERIFY_WITH_TIMEOUT(!bar->isHidden(), 5000);
        QVERIFY(bar->text().contains(QStringLiteral("changed on disk")));
        QCOMPARE(window.model()->rowCount(), 18);

        QSignalSpy finished(&window, &TLotForm::loadFinished);
        // The key merely starts the reading. Until loadFinished comes the model may still hold the
        // old 18 rows, so the count is checked after the signal.
        QTest::keyClick(&window, Qt::Key_F5);
        QVERIFY(finished.wait(20000));
        QCOMPARE(window.model()->rowCount(), 3);
        QVERIFY(bar->isHidden());

        // Written in place this time: the watch followed the renamed file.
        {
            // The block closes the file and so writes the line out before the wait begins. The
            // rows shown stay at 3, where a reload would have made them 4.
            QFile file(path);
            QVERIFY(file.open(QIODevice::Append));
            file.write("A,180,60,150,1250\n");
        }
        QTRY_VERIFY_WITH_TIMEOUT(!bar->isHidden(), 5000);
        QCOMPARE(window.model()->rowCount(), 3);

        QVERIFY(QFile::remove(path));
        // The bar is already showing from the change before, so its text is awaited here and not
        // its appearance.
        QTRY_VERIFY_WITH_TIMEOUT(bar->text().contains(QStringLiteral("deleted")), 5000);
        QCOMPARE(window.model()->rowCount(), 3);

        TLotForm pasted;
        QSignalSpy pastedFinished(&pasted, &TLotForm::loadFinished);
        // Cells are pasted with tabs between them, and none of these values holds a comma of its
        // own, so a plain replacement does. The lot is there afterwards but has no file behind it,
        // which leaves the reload action disabled.
        pasted.openSource(LotSource::pastedText(QString::fromUtf8(threeRows).replace(u',', u'\t')));
        QVERIFY(pastedFinished.wait(20000));
        QVERIFY(pasted.hasLot());
        QVERIFY(!pasted.findChild<QAction *>(QStringLiteral("reloadAction"))->isEnabled());
    }

    // Lots opened come back in the File menu, newest first; one no longer
    // there is said so when chosen and can be removed.
    void remembersRecentLotsAndTheWindowsLayout()
    {
        QTemporaryDir dir;
        const QString first = dir.filePath(QStringLiteral("first.csv"));
        const QString second = dir.filePath(QStringLiteral("second.csv"));
        QVERIFY(QFile::copy(ExampleLot, first));
        QVERIFY(QFile::copy(ExampleLot, second));
        {
            TLotForm window;
            QVERIFY(Loaded(window, first));
            QVERIFY(Loaded(window, second));
            QCOMPARE(RecentLots(), QStringList({second, first}));
            // Opening a lot already in the list moves it to the front and does not enter it twice.
            QVERIFY(Loaded(window, first));
            QCOMPARE(RecentLots(), QStringList({first, second}));
            auto *menu = window.findChild<RecentLotsMenu *>();
            QVERIFY(menu);
            // Sends the signal that showing the menu would send, so that its entries are brought
            // up to date without a menu opening on the screen.
            emit menu->aboutToShow();
            QVERIFY(
                menu->actions().constFirst()->text().startsWith(QStringLiteral("&1 first.csv")));

            // Chosen from a menu of its own here: the window's would ask
            // whether to replace its lot.
            RecentLotsMenu alone;
            QSignalSpy chosen(&alone, &RecentLotsMenu::lotChosen);
            alone.choose(first);
            QCOMPARE(chosen.size(), 1);
            QVERIFY(QFile::remove(second));
            // The file is gone, so no lot is announced and the count stays at 1. The message box
            // is still open when choose() returns, which lets the test look it up by its object
            // name and press its button.
            alone.choose(second);
            QCOMPARE(chosen.size(), 1);
            QMessageBox *box = nullptr;
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                if (widget->objectName() == QLatin1String("missingRecentLot"))
                    box = qobject_cast<QMessageBox *>(widget);
            }
            QVERIFY(box);
            QVERIFY(box->text().contains(QStringLiteral("no longer there")));
            for (QAbstractButton *button : box->buttons()) {
                if (button->text() == QStringLiteral("&Remove"))
                    button->click();
            }
            QCOMPARE(RecentLots(), QStringList({first}));

            window.resize(820, 610);
            auto *splitter = window.findChild<QSplitter *>(QStringLiteral("splitter"));
            // Against the default, which gives the rows the larger part.
            splitter->setSizes({350, 150});
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            // This window is closed and destroyed before the next one is built, so the second can
            // take its size and division only from the settings.
            window.close();
        }
        TLotForm again;
        // The size is already right before the window is shown; the splitter is looked at after
        // showing, when it has been laid out.
        QCOMPARE(again.size(), QSize(820, 610));
        auto *splitter = again.findChild<QSplitter *>(QStringLiteral("splitter"));
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        const QList<int> sizes = splitter->sizes();
        // Only which part is larger is compared, because a splitter fits the sizes it is given to
        // the room it has and need not keep 350 and 150 exactly.
        QVERIFY2(sizes[0] > sizes[1],
                 qPrintable(QStringLiteral("%1 %2").arg(sizes[0]).arg(sizes[1])));
    }

    // F1 shows the help compiled into the program, every method named, its
    // links within the page.
    void f1ExplainsTheFiguresFromTheProgramItself()
    {
        TLotForm window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::keyClick(&window, Qt::Key_F1);
        auto *help = window.findChild<LotHelpDialog *>();
        QVERIFY(help);
        QVERIFY(help->isVisible());
        const QString text = help->browser()->toPlainText();
        // Each phrase has to occur in the page as it stands here, so rewording a formula in the
        // help means changing it here too. They are read as UTF-8 because of the dashes and signs
        // in them, and a missing one is named in the failure.
        for (const char *figure :
             {"mean", "n − 1", "100 × s / mean", "Cp = (high − low) / 6s",
              "Cpk = min(high − mean, mean − low) / 3s", "Cpu", "Cpl", "Mann–Whitney", "Holm",
              "below 0.01", "2.66 times the average moving range", "Runs of 8", "Theil–Sen",
              "Kendall's tau", "excluded"})
            QVERIFY2(text.contains(QString::fromUtf8(figure)), figure);
        QFile page(help->browser()->source().toString().mid(3)); // qrc:/... as :/...
        QVERIFY2(page.open(QIODevice::ReadOnly), qPrintable(page.fileName()));
        const QByteArray html = page.readAll();
        QVERIFY(html.contains("Theil"));
        // The page's source is searched, since links and images sit in attributes that
        // toPlainText() leaves out.
        QVERIFY(!html.contains("http") && !html.contains("src="));
        QVERIFY(!help->browser()->openExternalLinks());
        // A second F1 raises the same window.
        QTest::keyClick(&window, Qt::Key_F1);
        // The dialog is looked up among the window's children, so a second one made by the second
        // key press would be counted too.
        QCOMPARE(window.findChildren<LotHelpDialog *>().size(), 1);
    }

    // A row excluded for a known data error stays in the table, marked in
    // words, and every figure leaves it out as if the file had not held it;
    // the report lists it with the reason, the file and the command's export
    // stay as they were, and including it again undoes it all.
    void anExcludedRowLeavesEveryFigure()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("lot.csv"));
        QVERIFY(QFile::copy(ExampleLot, path));
        // The same lot without row 13, for the figures it should give.
        QByteArray without = Bytes(path);
        // The pattern stands at the start of its line, and the cut takes the line with its
        // newline. Were it found at 500 with the newline at 540, 540 + 1 − 500 = 41 bytes would
        // go. The row has to be in the example for this to work.
        const qsizetype at = without.indexOf("D-2417,13,");
        without.remove(at, without.indexOf('\n', at) + 1 - at);
        const QString withoutPath = dir.filePath(QStringLiteral("without.csv"));
        {
            QFile file(withoutPath);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(without);
        }
        const Band band{360.0, 372.0};
        TLotForm window;
        window.show();
        QVERIFY(LoadedWith(window, path, band));
        TLotForm expected;
        QVERIFY(LoadedWith(expected, withoutPath, band));
        const QByteArray before = Bytes(path);
        const QString commandCsv = dir.filePath(QStringLiteral("command.csv"));
        QCOMPARE(window.exportCsv(commandCsv), QString());
        const QByteArray commandBefore = Bytes(commandCsv);
        // Grouped before the row is excluded, so the comparison further down also shows that a
        // grouping already on display follows the exclusion.
        QVERIFY(window.groupView()->groupBy(QStringLiteral("machine")));
        const QString runBefore = window.runChart()->description();
        const QString meanBefore = SummaryValue(window, QStringLiteral("mean"));

        // A reason of blanks alone is refused, and the returned text says so; success is an empty
        // string. Rows are counted from zero here, so 12 is the row the file numbers 13.
        QVERIFY(!window.excludeRows({12}, QStringLiteral("  ")).isEmpty());
        QCOMPARE(window.excludeRows({12}, QStringLiteral("diameter typed as 176 for 186")),
                 QString());
        const int status = window.model()->statusColumn();
        // The cell has two texts: the words alone as accessible text, and the same words behind
        // the mark as displayed text.
        QCOMPARE(window.model()->index(12, status).data(Qt::AccessibleTextRole).toString(),
                 QStringLiteral("excluded: diameter typed as 176 for 186"));
        QCOMPARE(window.model()->index(12, status).data().toString(),
                 QString(LotModel::ExcludedMark) +
                     QStringLiteral(" excluded: diameter typed as 176 for 186"));
        QCOMPARE(window.model()->rowCount(), 18);
        QCOMPARE(SummaryValue(window, QStringLiteral("excluded from the statistics")),
                 QStringLiteral("1 (known data errors; not counted below)"));
        // The figures are compared with those of a window that read the lot without the row, not
        // with fixed numbers. The mean is then checked to differ from before, since otherwise an
        // exclusion without effect could pass unnoticed.
        for (const char *figure :
             {"out of range", "mean", "standard deviation", "coefficient of variation",
              "inside the band", "above the band", "Cpk (overall SD of the lot)"})
            QCOMPARE(SummaryValue(window, QString::fromLatin1(figure)),
                     SummaryValue(expected, QString::fromLatin1(figure)));
        QVERIFY(SummaryValue(window, QStringLiteral("mean")) != meanBefore);
        QCOMPARE(HistogramCount(window), HistogramCount(expected));
        // The run's limits as without the row; the rows keep their numbers.
        const auto limits = [](TLotForm &shown) {
            // Takes the first line of the description, where the limits stand. The whole texts
            // need not agree, because after the missing line the shortened file numbers its rows
            // one lower: 14 there is 13.
            return shown.runChart()->description().section(u'\n', 0, 0);
        };
        QCOMPARE(limits(window), limits(expected));
        QVERIFY(window.runChart()->description() != runBefore);
        expected.groupView()->groupBy(QStringLiteral("machine"));
        for (int row = 0; row < 3; ++row) {
            for (int column = 1; column < window.groupView()->model()->columnCount(); ++column) {
                const QModelIndex cell = window.groupView()->model()->index(row, column);
                // The windows hold 18 and 17 rows, so this column is not compared; the other
                // columns have to agree for the first three machines. Column 0 is passed over by
                // the loop's start at 1.
                if (window.groupView()->model()->headerData(column, Qt::Horizontal) ==
                    QStringLiteral("rows"))
                    continue;
                QCOMPARE(cell.data().toString(),
                         expected.groupView()->model()->index(row, column).data().toString());
            }
        }

        const QString report = dir.filePath(QStringLiteral("report.pdf"));
        QCOMPARE(window.exportReport(report), QString());
        // Where the text of a PDF cannot be read back, the check ends with the successful export
        // above.
        if (ReadsPdfText) {
            const QString words = PdfText(report);
            QVERIFY2(words.contains(QStringLiteral("Rows left out of the statistics: 1 row")),
                     qPrintable(words));
            QVERIFY(words.contains(QStringLiteral("excluded: diameter typed as 176 for 186")));
        }
        // Exported again to the same path while the row is excluded. Equal bytes show that the
        // exclusion belongs to the window and does not reach the command's output; the line after
        // checks the same for the lot file.
        QCOMPARE(window.exportCsv(commandCsv), QString());
        QCOMPARE(Bytes(commandCsv), commandBefore);
        QCOMPARE(Bytes(path), before);

        // Including a row that is not excluded is refused with a message, and it leaves row 13
        // excluded for the next call to bring back.
        QVERIFY(!window.includeRows({3}).isEmpty());
        QCOMPARE(window.includeRows({12}), QString());
        QCOMPARE(SummaryValue(window, QStringLiteral("excluded from the statistics")),
                 QStringLiteral("<none>"));
        QCOMPARE(SummaryValue(window, QStringLiteral("mean")), meanBefore);
        // The whole description has to match this time, as the window holds the same rows with the
        // same numbers as at the start.
        QCOMPARE(window.runChart()->description(), runBefore);
        QCOMPARE(window.model()->index(12, status).data(Qt::AccessibleTextRole).toString(),
                 QStringLiteral("out of range, above the band"));
    }

    // The Edit menu's way: the rows selected, a reason asked for, and the
    // include action offered once a row is out.
    void theSelectedRowsAreExcludedWithTheReasonAsked()
    {
        TLotForm window;
        window.show();
        QVERIFY(Loaded(window, ExampleLot));
        auto *exclude = window.findChild<QAction *>(QStringLiteral("excludeAction"));
        auto *include = window.findChild<QAction *>(QStringLiteral("includeAction"));
        // Nothing is selected yet, so there is nothing to exclude. Selecting a row enables this
        // action but not the other, which needs an excluded row.
        QVERIFY(!exclude->isEnabled());
        auto *table = window.findChild<QTableView *>(QStringLiteral("lotTable"));
        table->selectRow(1);
        QVERIFY(exclude->isEnabled());
        QVERIFY(!include->isEnabled());
        // trigger() does not return until the dialog for the reason is closed, so the answer has
        // to be arranged beforehand. The timer fires in the dialog's own event loop, fills in the
        // reason and accepts. The label says row 2 for index 1.
        QTimer::singleShot(0, &window, [] {
            auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            QVERIFY(dialog->labelText().contains(QStringLiteral("row 2 out of the statistics")));
            dialog->setTextValue(QStringLiteral("weighed with the tube twice"));
            dialog->accept();
        });
        exclude->trigger();
        const int status = window.model()->statusColumn();
        QCOMPARE(window.model()->index(1, status).data(Qt::AccessibleTextRole).toString(),
                 QStringLiteral("excluded: weighed with the tube twice"));
        // The action becomes available without selecting the row again, and triggering it needs no
        // dialog.
        QVERIFY(include->isEnabled());
        include->trigger();
        QCOMPARE(window.model()->index(1, status).data(Qt::AccessibleTextRole).toString(),
                 QStringLiteral("ok"));
    }

    // Most values no numbers for a reason the other separator explains: the
    // bar beside the rows says so and its button reads the lot so.
    void theSeparatorHintStaysBesideTheRows()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("points.csv"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("package_diameter;tube_diameter;traverse;yarn_weight\n"
                       "180.5;60;150;1250\n180.5;60;150;1250.5\n179.5;60;150;1250\n");
        }
        TLotForm window;
        window.show();
        // The lot counts as loaded although none of its diameters could be read: rows with invalid
        // values are kept, and the bar appears beside them.
        QVERIFY(Loaded(window, path));
        auto *bar = window.findChild<NoticeBar *>(QStringLiteral("separatorHintBar"));
        QVERIFY(bar);
        QVERIFY(bar->isVisible());
        QVERIFY(bar->text().contains(QStringLiteral("Most values of package_diameter")));
        QCOMPARE(bar->actionButton()->text(), QStringLiteral("Read with a decimal &point"));
        QSignalSpy finished(&window, &TLotForm::loadFinished);
        // The click starts a new reading of the same file, so its end is awaited before the cells
        // are looked at. With a decimal point 180.5 is a number, its row gets the density 366.1,
        // and the bar has no more reason to show.
        bar->actionButton()->click();
        QVERIFY(finished.wait(20000));
        QCOMPARE(window.model()->index(0, 4).data().toString(), QStringLiteral("366.1"));
        QVERIFY(bar->isHidden());
    }
};

QTEST_MAIN(LotToolsTest)
#include "lot_tools_test.moc"
