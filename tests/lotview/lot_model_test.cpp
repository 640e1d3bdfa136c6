// The lot window's rows: read as varlo-density reads them, then sorted,
// filtered and marked against the band.

#include "lotview/LotModel.h"
#include "lotview/LotReading.h"
#include "regional/FieldSeparators.h"

#include "calc/field_values.h"
#include "lot/csv_reader.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <memory>

using namespace varlo;
using namespace varlo::lotview;
using lot::RowStatus;

namespace
{

// `table` is set even when the reading fails, and then holds the rows appended before the failure.
// An empty `error` means that the whole file was read.
struct Read {
    std::shared_ptr<LotTable> table;
    QString error;
};

// Runs the bytes through a LotReading whose callbacks fill the table directly, so the result can
// be compared with what RunCommand gets from the same bytes.
Read ReadLot(const QByteArray &bytes)
{
    Read read;
    read.table = std::make_shared<LotTable>();
    // The callbacks hold a reference to the table on the heap, which `read.table` keeps alive, and
    // not to `read` itself.
    LotTable &table = *read.table;
    LotReading reading([&table](std::span<const std::string> names) { table.setHeader(names); },
                       [&table](const RowResult &row) { table.append(row); });
    // Seven bytes at a time cut cells, quotes and line ends at arbitrary places, and the last
    // piece takes what is left: 20 bytes go in as 7, 7 and 6.
    try {
        // In uneven pieces, as a file arrives.
        for (qsizetype at = 0; at < bytes.size(); at += 7)
            reading.feed(std::string_view(bytes.constData() + at,
                                          std::size_t(std::min<qsizetype>(7, bytes.size() - at))));
        // The end of the input has to be told before the summary and the separators are asked for.
        // A LotError thrown by any piece or here skips both, so a failed table has neither its
        // notes nor its separators set.
        reading.finish();
        table.takeNotes(reading.summary());
        table.separators = reading.separators();
    } catch (const lot::LotError &error) {
        read.error = QString::fromStdString(error.what());
    }
    return read;
}

// What the command writes and sums up for `bytes` in `band`.
struct CommandRun {
    std::vector<std::vector<std::string>> records; // without the header
    std::string summary;
    Separators separators; // the file's
    // Set only when the lot throws. The records, summary and separators then keep their empty
    // defaults and are not to be compared.
    QString error;
};

// Computes the expected side: DensityLot writes its CSV into a string, and a CsvReader splits that
// string back into records, so cells are compared after unquoting.
CommandRun RunCommand(const QByteArray &bytes, const Band &band)
{
    CommandRun run;
    std::string output;
    // The output may come in several pieces, so each is appended while its view is still valid.
    lot::DensityLot lot(CommandOptions(band), [&output](std::string_view b) { output += b; });
    try {
        lot.feed(std::string_view(bytes.constData(), std::size_t(bytes.size())));
        lot.finish();
    } catch (const lot::LotError &error) {
        run.error = QString::fromStdString(error.what());
        return run;
    }
    // A lot may end without having settled on separators; the defaults then stand in, so that the
    // summary can still be formatted.
    run.separators = lot.separators().value_or(Separators{});
    run.summary = lot::FormatSummary(lot.summary(), run.separators);
    bool header = true;
    lot::CsvReader reader([&](const std::vector<std::string_view> &cells) {
        // std::exchange returns the old flag and clears it: true for the first record, which is
        // dropped as the header, and false for those after it. The cells are views, so they are
        // copied into strings before the callback returns.
        if (!std::exchange(header, false))
            run.records.emplace_back(cells.begin(), cells.end());
    });
    reader.feed(output);
    reader.finish();
    return run;
}

// Sorting and filtering move rows in the view, so the view's row number is mapped to the lot's
// before the table is asked.
LotTable::Row RowOf(const LotModel &model, int row)
{
    return model.lot()->row(model.lotRow(row));
}

// A role without a value gives an empty string, so this can't tell an empty cell from a missing
// one; tests that need the difference call isValid() on the data.
QString Cell(const LotModel &model, int row, int column, int role = Qt::DisplayRole)
{
    return model.data(model.index(row, column), role).toString();
}

// Sorts, each a column and a direction, the last one asked for last.
using Sorts = QList<QPair<int, Qt::SortOrder>>;

// The densities can be checked by hand. Row 1 is a hollow cylinder of π/4 × (1.8² − 0.6²) × 1.5 =
// 3.393 dm³, and 1250 g / 3.393 dm³ = 368.4. Row 4 has the letter O in its diameter where a zero
// would be, which makes it invalid.
const QByteArray Lot = "lot,package,package_diameter,tube_diameter,traverse,yarn_weight\n"
                       "A,1,180,60,150,1250\n"  // 368.4
                       "A,2,184,60,150,1240\n"  // 347.9
                       "A,3,180,60,150,\n"      // no result
                       "B,4,18O,60,150,1251\n"  // invalid
                       "B,5,176,60,150,1490\n"  // 462.0
                       "B,6,180,60,150,1253\n"; // 369.3

} // namespace

// Each test builds its own tables and models. The separators set in initTestCase are the only
// state set up for all of them.
class LotModelTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { SetCurrentSeparators(Separators{u'.', u','}); }

    // Every row's status and the summary are the command's, for the example
    // lot and every file of the command's fuzzing corpus, with and without a
    // band.
    void readsEveryFileAsTheCommandDoes()
    {
        QStringList files{QStringLiteral(VARLO_EXAMPLE_LOT)};
        const QDir corpus(QStringLiteral(VARLO_LOT_CORPUS));
        for (const QString &name : corpus.entryList(QDir::Files))
            files << corpus.filePath(name);
        // A missing corpus directory gives an empty list, not an error, and the test would then
        // pass on the example lot alone.
        QVERIFY(files.size() > 50);
        // No limits, both limits, an upper limit alone and a lower limit alone. With the third, a
        // density such as 368.4 is above the band.
        const std::vector<Band> bands{{}, {360.0, 372.0}, {std::nullopt, 5.0}, {400.0, {}}};
        for (const QString &path : files) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            // Read once for all bands: the table stores no verdict on a band, while the command is
            // run again for each one.
            const Read read = ReadLot(bytes);
            for (const Band &band : bands) {
                const CommandRun command = RunCommand(bytes, band);
                // A file the command stops reading gives the window the same
                // message.
                QCOMPARE(read.error, command.error);
                // Leaves the loop over the bands and goes on to the next file, as a failed run has
                // no records to compare.
                if (!command.error.isEmpty())
                    break;
                const LotTable &table = *read.table;
                QCOMPARE(table.summary(band).rows, std::uint64_t(command.records.size()));
                QCOMPARE(lot::FormatSummary(table.summary(band), command.separators),
                         command.summary);
                for (std::size_t i = 0; i < table.rowCount(); ++i) {
                    const std::vector<std::string> &record = command.records[i];
                    const std::size_t width = table.columnCount();
                    // A command's record is the file's cells, then the density at `width` and the
                    // status at `width + 1`: for a file of six columns, indexes 6 and 7. This
                    // check keeps both indexes within the record.
                    QVERIFY2(record.size() >= width + 2, qPrintable(path));
                    for (std::size_t column = 0; column < width; ++column)
                        QCOMPARE(table.cell(i, column), record[column]);
                    const RowStatus status = StatusIn(table.row(i).kind, table.row(i).shown, band);
                    const std::string &commandStatus = record[width + 1];
                    // Only these two statuses come with a density, which is compared as text with
                    // one decimal. Any other row has its reason in the status column and an empty
                    // density.
                    if (status == RowStatus::Ok || status == RowStatus::OutOfRange) {
                        QCOMPARE(lot::StatusText(status), commandStatus);
                        const FieldText shown =
                            WriteNumberValue(table.row(i).shown, 1, command.separators);
                        QCOMPARE(std::string(shown.begin(), shown.end()), record[width]);
                    } else {
                        QCOMPARE(std::string(table.reason(i)), commandStatus);
                        QVERIFY(record[width].empty());
                    }
                }
            }
        }
    }

    // The table keeps every cell as it came, whatever its length: the short
    // ones it copies in a few moves, the long ones with longer length
    // prefixes, the store growing from nothing where no size was guessed.
    void keepsCellsOfEveryLength()
    {
        LotTable table;
        const std::vector<std::string> names{"lot", "package_diameter", "note"};
        table.setHeader(names);
        std::vector<std::string> texts;
        // Each text but the empty one is `length` times 'a' and a closing 'z', so a cell cut short
        // or read from the wrong place shows. 127 and 128 thus give texts of 128 and 129
        // characters, and the third column, one shorter, cells of 127 and 128.
        for (const std::size_t length :
             {0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 127, 128, 16383, 16384, 300000})
            texts.push_back(std::string(length, 'a') + std::string(length > 0, 'z'));
        for (std::size_t i = 0; i < texts.size(); ++i) {
            // The second cell is taken from the other end of the list, which puts long cells next
            // to short ones. The third drops the first character except in row 0, where the text
            // is empty and substr(1) would throw.
            const std::vector<std::string_view> cells{texts[i], texts[texts.size() - 1 - i],
                                                      std::string_view(texts[i]).substr(i > 0)};
            RowResult row;
            row.cells = cells;
            row.kind = i % 2 ? RowKind::Ok : RowKind::Invalid;
            row.shown = 360.0 + double(i);
            row.reason = i % 2 ? std::string_view() : std::string_view(texts[i]);
            table.append(row);
        }
        QCOMPARE(table.rowCount(), texts.size());
        for (std::size_t i = 0; i < texts.size(); ++i) {
            QCOMPARE(table.cell(i, 0), std::string_view(texts[i]));
            QCOMPARE(table.cell(i, 1), std::string_view(texts[texts.size() - 1 - i]));
            QCOMPARE(table.cell(i, 2), std::string_view(texts[i]).substr(i > 0));
            QCOMPARE(table.reason(i), i % 2 ? std::string_view() : std::string_view(texts[i]));
            QCOMPARE(table.row(i).kind, i % 2 ? RowKind::Ok : RowKind::Invalid);
            QCOMPARE(table.row(i).shown, 360.0 + double(i));
        }
        // Only Ok rows count, though the invalid ones were given a number too: of 17 rows the odd
        // indexes 1 to 15 make 8, which is 17 / 2. The first is row 1, at 361.0, or 3610 tenths.
        QCOMPARE(table.densityTenths().size(), texts.size() / 2);
        QCOMPARE(table.densityTenths().front(), 3610.0);
    }

    void sortsByAnyColumnWithRowsWithoutANumberLast()
    {
        LotModel model;
        model.setLot(ReadLot(Lot).table);
        QCOMPARE(model.rowCount(), 6);
        QCOMPARE(model.columnCount(), 8);
        const int density = model.densityColumn();

        // The vertical header gives a row's number in the file, counted from 1, so it shows the
        // order directly: 347.9, 368.4, 369.3, 462.0, then rows 3 and 4, which have no density.
        model.sort(density, Qt::AscendingOrder);
        QStringList order;
        for (int row = 0; row < model.rowCount(); ++row)
            order << model.headerData(row, Qt::Vertical).toString();
        QCOMPARE(order, QStringList({"2", "1", "6", "5", "3", "4"}));
        // Only the rows with a density turn round; 3 and 4 stay at the end.
        model.sort(density, Qt::DescendingOrder);
        order.clear();
        for (int row = 0; row < model.rowCount(); ++row)
            order << model.headerData(row, Qt::Vertical).toString();
        QCOMPARE(order, QStringList({"5", "6", "1", "2", "3", "4"}));

        // Numbers in a column of numbers sort as numbers; text as text, equal
        // cells in file order.
        model.sort(5, Qt::AscendingOrder);
        QCOMPARE(Cell(model, 0, 5), QStringLiteral("1240"));
        QCOMPARE(Cell(model, 4, 5), QStringLiteral("1490"));
        QCOMPARE(Cell(model, 5, 5), QString());
        // Forgets the sorts so far. Otherwise equal lots would keep the order of their yarn
        // weights, and the first row of lot A, at index 3, would be 2 (1240) rather than 1 (1250).
        model.sort(-1);
        model.sort(0, Qt::DescendingOrder);
        QCOMPARE(model.headerData(0, Qt::Vertical).toString(), QStringLiteral("4"));
        QCOMPARE(model.headerData(3, Qt::Vertical).toString(), QStringLiteral("1"));
        model.sort(2, Qt::AscendingOrder);
        QCOMPARE(Cell(model, 0, 2), QStringLiteral("176"));
        QCOMPARE(Cell(model, 5, 2), QStringLiteral("18O"));

        // Statuses from ok through out of range to no density at all.
        model.setBand({360.0, 372.0});
        model.sort(-1);
        // 368.4 and 369.3 are in the band, 347.9 and 462.0 out of it. Row 3 has no result and row
        // 4 is invalid, and these two come in that order.
        model.sort(model.statusColumn(), Qt::AscendingOrder);
        order.clear();
        for (int row = 0; row < model.rowCount(); ++row)
            order << model.headerData(row, Qt::Vertical).toString();
        QCOMPARE(order, QStringList({"1", "6", "2", "5", "3", "4"}));
    }

    // Numbers in the file's own columns are read with the file's separators,
    // a column mostly of numbers sorts as numbers with the cells that are none
    // after them, and each sort keeps the order of the one before among its
    // equal rows until the corner puts the file's order back.
    void sortsByTheFilesNumbersAndKeepsTheSortBefore_data()
    {
        QTest::addColumn<QByteArray>("lot");
        QTest::addColumn<Sorts>("sorts");
        QTest::addColumn<QStringList>("rows");
        // The last column mixes forms on purpose: with a decimal comma, 1.250 is 1250 and 12,5 is
        // 12.5, while x and the empty cell are no numbers. Ascending, that gives rows 3, 2, 1 and
        // then 4, 5.
        const QByteArray semicolons = "machine;spindle;package_diameter;tube_diameter;traverse;"
                                      "yarn_weight;tare\n"
                                      "M2;3;180;60;150;1250;1.250\n"
                                      "M1;2;180;60;150;1250;980\n"
                                      "M2;1;180;60;150;1250;12,5\n"
                                      "M1;1;180;60;150;1250;x\n"
                                      "M1;10;180;60;150;1250;\n";
        // The same column the other way round: "1,250" is 1250, quoted because the comma also
        // separates the cells, and 1.25 is a little over one. -3 comes first and bad last.
        const QByteArray commas = "machine,package_diameter,tube_diameter,traverse,yarn_weight,"
                                  "tare\n"
                                  "M1,180,60,150,1250,\"1,250\"\n"
                                  "M1,180,60,150,1250,1.25\n"
                                  "M1,180,60,150,1250,bad\n"
                                  "M1,180,60,150,1250,-3\n";
        QTest::newRow("decimal comma, thousands point")
            << semicolons << Sorts{{6, Qt::AscendingOrder}} << QStringList{"3", "2", "1", "4", "5"};
        QTest::newRow("numbers before the rest either way")
            << semicolons << Sorts{{6, Qt::DescendingOrder}}
            << QStringList{"1", "2", "3", "4", "5"};
        QTest::newRow("decimal point, thousands comma")
            << commas << Sorts{{5, Qt::AscendingOrder}} << QStringList{"4", "2", "1", "3"};
        // The sort asked for last decides first. Within M1 the spindles run 1, 2, 10; sorted as
        // text, 10 would come before 2.
        QTest::newRow("by machine, then spindle")
            << semicolons << Sorts{{1, Qt::AscendingOrder}, {0, Qt::AscendingOrder}}
            << QStringList{"4", "2", "5", "3", "1"};
        // The descending sort turns the machines round but not the rows within a machine, whose
        // spindles still ascend.
        QTest::newRow("by machine descending, then spindle")
            << semicolons << Sorts{{1, Qt::AscendingOrder}, {0, Qt::DescendingOrder}}
            << QStringList{"3", "1", "4", "2", "5"};
        // The spindle sort leaves 5, 1, 2, 4, 3, with 4 before 3 because of the first machine
        // sort. Sorting by machine again then splits this into 5, 2, 4 for M1 and 1, 3 for M2.
        QTest::newRow("a column sorted again counts as the last sort")
            << semicolons
            << Sorts{{0, Qt::AscendingOrder}, {1, Qt::DescendingOrder}, {0, Qt::AscendingOrder}}
            << QStringList{"5", "2", "4", "1", "3"};
        QTest::newRow("back to the file's order")
            << semicolons << Sorts{{1, Qt::AscendingOrder}, {0, Qt::AscendingOrder}, {-1, {}}}
            << QStringList{"1", "2", "3", "4", "5"};
    }

    // Applies the sorts one after another to a single model, as each result depends on those
    // before it.
    void sortsByTheFilesNumbersAndKeepsTheSortBefore()
    {
        QFETCH(QByteArray, lot);
        QFETCH(Sorts, sorts);
        QFETCH(QStringList, rows);
        LotModel model;
        const Read read = ReadLot(lot);
        QVERIFY(read.error.isEmpty());
        model.setLot(read.table);
        for (const auto &[column, order] : sorts)
            model.sort(column, order);
        QStringList order;
        for (int row = 0; row < model.rowCount(); ++row)
            order << model.headerData(row, Qt::Vertical).toString();
        QCOMPARE(order, rows);
        // Narrowing the rows keeps them sorted so.
        model.setProblemsOnly(true);
        // Without a band none of these rows is a problem, so the view was empty until now and the
        // order has to come from the remembered sorts.
        model.setProblemsOnly(false);
        QStringList again;
        for (int row = 0; row < model.rowCount(); ++row)
            again << model.headerData(row, Qt::Vertical).toString();
        QCOMPARE(again, rows);
    }

    void theBandMarksRowsAndTheFilterFollowsIt()
    {
        LotModel model;
        model.setLot(ReadLot(Lot).table);
        const int status = model.statusColumn();
        QCOMPARE(Cell(model, 1, status), QStringLiteral("ok"));
        QVERIFY(!model.data(model.index(1, status), Qt::BackgroundRole).isValid());

        model.setProblemsOnly(true);
        QCOMPARE(model.rowCount(), 2); // no result, invalid

        // The filter is already on, so the new band has to add rows to the view at once: 2 (347.9)
        // and 5 (462.0) join 3 and 4.
        model.setBand({360.0, 372.0});
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(model.headerData(0, Qt::Vertical).toString(), QStringLiteral("2"));
        // Marked by a symbol and words, not by colour alone.
        QCOMPARE(Cell(model, 0, status),
                 QString(LotModel::BelowMark) + QStringLiteral(" out of range, below the band"));
        // The accessible text leaves the symbol out, so that a screen reader gets the words alone.
        QCOMPARE(Cell(model, 0, status, Qt::AccessibleTextRole),
                 QStringLiteral("out of range, below the band"));
        QVERIFY(model.data(model.index(0, status), Qt::BackgroundRole).isValid());
        QVERIFY(model.data(model.index(0, status), Qt::ForegroundRole).isValid());
        QCOMPARE(Cell(model, 3, status),
                 QString(LotModel::AboveMark) + QStringLiteral(" out of range, above the band"));
        QCOMPARE(Cell(model, 1, status, Qt::AccessibleTextRole),
                 QStringLiteral("no result: no yarn weight"));
        QVERIFY(Cell(model, 2, status).startsWith(QString(LotModel::NoDensityMark)));
        QCOMPARE(Cell(model, 2, status, Qt::AccessibleTextRole),
                 QStringLiteral("invalid: package_diameter '18O'"));

        // A band's edge is in the band.
        model.setBand({347.9, 462.0});
        QCOMPARE(model.rowCount(), 2);
        model.setProblemsOnly(false);
        QCOMPARE(model.rowCount(), 6);

        // The summary goes by the band passed in, not by the model's own, which is still 347.9 to
        // 462.0 here.
        const lot::LotSummary summary = model.lot()->summary({360.0, 372.0});
        QCOMPARE(summary.outOfRange, std::uint64_t(2));
        QCOMPARE(summary.below, std::uint64_t(1));
        QCOMPARE(summary.above, std::uint64_t(1));
        // The statistics take the packages out of the band as well.
        QCOMPARE(summary.densities, std::uint64_t(4));
    }

    void aHistogramBarNarrowsTheRowsToItsDensities()
    {
        LotModel model;
        model.setLot(ReadLot(Lot).table);
        // The limits are in tenths: 3680 to 3700 is 368.0 to 370.0, which takes in 3684 and 3693.
        model.setDensityFilter(std::pair(3680.0, 3700.0));
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(RowOf(model, 0).shown, 368.4);
        QCOMPARE(RowOf(model, 1).shown, 369.3);
        // 368.4 lies exactly on the lower limit and is kept.
        model.setDensityFilter(std::pair(3684.0, 3685.0));
        QCOMPARE(model.rowCount(), 1);
        model.setDensityFilter(std::nullopt);
        QCOMPARE(model.rowCount(), 6);
    }

    void copiedRowsAreCsvWithTheirRowNumbers()
    {
        LotModel model;
        model.setLot(ReadLot(Lot).table);
        model.setBand({360.0, 372.0});
        // Two cells of one row and one cell of a row further up: each row is copied once and
        // whole, in the view's order and not the selection's.
        const QModelIndexList selected{model.index(3, 0), model.index(3, 4), model.index(1, 2)};
        // The first status is quoted because it contains a comma, and it is written without its
        // symbol. Row 4 has no density, hence the two commas in a row.
        QCOMPARE(model.rowsAsCsv(selected),
                 QStringLiteral("row,lot,package,package_diameter,tube_diameter,traverse,"
                                "yarn_weight,density (g/dm3),status\n"
                                "2,A,2,184,60,150,1240,347.9,\"out of range, below the band\"\n"
                                "4,B,4,18O,60,150,1251,,invalid: package_diameter '18O'\n"));
    }
};

// The test class is defined in this source file, so moc's output is included below it, where the
// full class is known.
QTEST_MAIN(LotModelTest)
#include "lot_model_test.moc"
