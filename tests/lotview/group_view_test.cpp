// The lot by group in the window: the same groups, figures and tests as
// varlo-density --group-by, the differing group first and said in words.
// The window first: moc reads this file, and a first header that reaches
// <compare> before any of Qt's trips its parser.
#include "lotview/Lot.h"

#include "lotview/BoxChart.h"
#include "lotview/GroupModel.h"
#include "lotview/GroupView.h"
#include "lotview/LotReading.h"
#include "lotview/LotTable.h"
#include "lotview/RunChart.h"
#include "regional/FieldSeparators.h"

#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <map>
#include <memory>

using namespace varlo;
using namespace varlo::lotview;

namespace
{

std::shared_ptr<LotTable> ReadLot(const QByteArray &bytes)
{
    auto table = std::make_shared<LotTable>();
    LotReading reading([&table](std::span<const std::string> names) { table->setHeader(names); },
                       [&table](const RowResult &row) { table->append(row); });
    reading.feed(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    reading.finish();
    return table;
}

// The lot of bench/generate_spindle_lot.py, 400 rows, as committed: one hard
// spindle (M2 7), a drift and a typing error on M3 4.
QByteArray SpindleLot()
{
    QFile file(QStringLiteral(VARLO_SPINDLE_LOT));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class GroupViewTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { SetCurrentSeparators(Separators{u'.', u','}); }

    // The generated lot of one hard spindle among 48: that group alone is
    // marked, first, and every group's figures are the command's.
    void marksTheHardSpindleAsTheCommandDoes()
    {
        QTemporaryDir directory;
        const QByteArray bytes = SpindleLot();
        QVERIFY(!bytes.isEmpty());
        GroupView view;
        view.setLot(ReadLot(bytes), Band{350.0, 450.0});
        QVERIFY(view.groupBy(QStringLiteral("machine"), QStringLiteral("spindle")));
        const GroupModel &model = *view.model();
        QCOMPARE(model.rowCount(), 48);
        QCOMPARE(model.differing(), 1);
        QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("M2"));
        QCOMPARE(model.data(model.index(0, 1)).toString(), QStringLiteral("7"));
        const int differs = model.columnCount() - 1;
        QCOMPARE(model.data(model.index(0, differs)).toString(), QStringLiteral("▲ higher"));
        QCOMPARE(model.data(model.index(0, differs), Qt::AccessibleTextRole).toString(),
                 QStringLiteral("differs: higher than the rest of the lot"));
        QVERIFY2(view.boxChart()->accessibleDescription().endsWith(
                     QStringLiteral("the 1 that differ: ▲ M2 7")),
                 qPrintable(view.boxChart()->accessibleDescription()));
        QVERIFY2(view.verdict().endsWith(
                     QStringLiteral("One group differs from the rest of the lot: M2 7 (higher).")),
                 qPrintable(view.verdict()));

        const QString groups = directory.filePath(QStringLiteral("groups.csv"));
        QProcess command;
        command.start(QStringLiteral(VARLO_DENSITY),
                      {"--range", "350:450", "--group-by", "machine,spindle", "--groups", groups,
                       QStringLiteral(VARLO_SPINDLE_LOT)});
        QVERIFY(command.waitForFinished(60000));
        QFile file(groups);
        QVERIFY(file.open(QIODevice::ReadOnly));
        std::map<QString, QStringList> records;
        for (const QByteArray &line : file.readAll().split('\n').mid(1)) {
            const QStringList cells = QString::fromUtf8(line).split(u',');
            if (cells.size() > 2)
                records[cells[0] + u' ' + cells[1]] = cells;
        }
        QCOMPARE(records.size(), std::size_t(48));
        for (int row = 0; row < model.rowCount(); ++row) {
            const QString key = model.data(model.index(row, 0)).toString() + u' ' +
                                model.data(model.index(row, 1)).toString();
            const QStringList &record = records[key];
            // packages, mean, SD, CV, minimum, maximum, below, above, p: the
            // command's columns after its count of rows.
            for (int figure = 0; figure < 9; ++figure)
                QCOMPARE(model.data(model.index(row, 2 + figure)).toString(), record[3 + figure]);
        }
    }

    // The run chart says what it shows as the command's summary does: the
    // drift in words, the typing error beyond the limits; it draws the
    // packages, and a lot of more packages than pixels, without fault.
    void theRunChartTellsTheDrift()
    {
        const QByteArray bytes = SpindleLot();
        QVERIFY(!bytes.isEmpty());
        RunChart chart;
        chart.resize(300, 200);
        chart.setLot(ReadLot(bytes), Band{350.0, 450.0});
        // Worked out once shown.
        QVERIFY(chart.accessibleDescription().isEmpty());
        chart.show();
        const QString description = chart.accessibleDescription();
        QVERIFY2(description.startsWith(QStringLiteral("400 densities in file order. ")),
                 qPrintable(description));
        QVERIFY2(description.contains(QStringLiteral("trend: the density rises by ")),
                 qPrintable(description));
        QVERIFY2(description.contains(QStringLiteral("row 159")), qPrintable(description));
        QCOMPARE(chart.grab().size(), QSize(300, 200));
        chart.resize(1000, 300);
        QCOMPARE(chart.grab().size(), QSize(1000, 300));
        QVERIFY(chart.description().startsWith(QStringLiteral("control limits: ")));
        chart.setLot(nullptr, Band{});
        QCOMPARE(chart.accessibleDescription(), QStringLiteral("No densities"));
    }

    // The window offers the grouping from its View menu, over the file's
    // other columns, and follows the band.
    void theWindowGroupsItsLot()
    {
        TLotForm window;
        window.show();
        QSignalSpy loaded(&window, &TLotForm::loadFinished);
        window.openFile(QStringLiteral(VARLO_EXAMPLE_LOT));
        QVERIFY(loaded.wait(30000));
        auto *dock = window.findChild<QDockWidget *>(QStringLiteral("groupDock"));
        QVERIFY(dock);
        QVERIFY(!dock->isVisible());
        dock->toggleViewAction()->trigger();
        QVERIFY(dock->isVisible());
        GroupView &view = *window.groupView();
        QTRY_VERIFY(window.findChild<QComboBox *>(QStringLiteral("groupByCombo"))->count() > 1);
        const auto *combo = window.findChild<QComboBox *>(QStringLiteral("groupByCombo"));
        for (const QString input : {"package_diameter", "tube_diameter", "traverse", "yarn_weight"})
            QCOMPARE(combo->findText(input), -1);
        QVERIFY(view.groupBy(QStringLiteral("machine"), QStringLiteral("spindle")));
        QCOMPARE(view.model()->rowCount(), 6);
        // A click on a group shows its packages; Show all rows all again.
        view.chooseGroup(3);
        QCOMPARE(window.model()->rowCount(), 3);
        const auto *filter = window.findChild<QLabel *>(QStringLiteral("filterLabel"));
        QCOMPARE(filter->text(), QStringLiteral("3 of 18 rows, the group machine M2, spindle 12"));
        window.findChild<QPushButton *>(QStringLiteral("showAllButton"))->click();
        QCOMPARE(window.model()->rowCount(), 18);
        view.chooseGroup(0);
        QCOMPARE(window.model()->rowCount(), 3);
        // Another grouping shows every row again.
        QVERIFY(view.groupBy(QStringLiteral("operator")));
        QCOMPARE(window.model()->rowCount(), 18);
        QVERIFY(!view.groupBy(QStringLiteral("shift")));
        QCOMPARE(view.model()->columnCount(), 1 + 8);
    }
};

QTEST_MAIN(GroupViewTest)
#include "group_view_test.moc"
