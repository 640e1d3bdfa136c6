// The calculator windows and varlo-density must not disagree: generated
// packages are typed into the real fields and "=" is clicked, and the same
// texts go through the real command as a CSV lot.
#include "ui/Cilindric.h"
#include "ui/Conic.h"

#include "calc/field_values.h"
#include "calculator_window_driver.h"
#include "test_app.h"

#include <QProcess>

#include <functional>
#include <memory>
#include <random>

using namespace varlo::testing;
using varlo::Separators;

namespace
{

// Rows typed for each combination of shape and decimal mark; the last check of the test derives
// its minimum number of densities from it.
constexpr int PackagesPerRun = 1000;

// Where a generated value lies: near real packages, or anywhere a user might
// type (empty, zero, long numbers that overflow).
struct Span {
    // Both ends are included, as uniform_int_distribution draws from a closed range.
    int low;
    int high;
};

// The texts depend on the seed and on the number of draws made before, so adding or removing a
// draw changes every later text of the run.
class TextGenerator
{
public:
    TextGenerator(unsigned seed, const Separators &separators)
        : m_random(seed), m_separators(separators)
    {
    }

    QString next(Span usual)
    {
        // Of 100 values, 0 to 5 give an empty text, 6 to 8 a plain zero, 9 to 79 a usual size, 80
        // to 94 a number of 1 to 6 digits and 95 to 99 one of 10 to 15 digits.
        const int kind = pick(0, 99);
        if (kind < 6)
            return {};
        if (kind < 9)
            return QStringLiteral("0");
        QString integer;
        if (kind < 80) {
            integer = QString::number(pick(usual.low, usual.high));
        } else {
            const int digits = kind < 95 ? pick(1, 6) : pick(10, 15);
            // The first digit is never 0, so the number keeps the length that was drawn.
            integer = QString::number(pick(1, 9));
            for (int i = 1; i < digits; ++i)
                integer += QChar(u'0' + pick(0, 9));
        }
        if (integer.size() > 3 && pick(0, 2) == 0) {
            // Works from the right so that positions still to come do not shift: 1234567 first
            // becomes 1234,567 and then 1,234,567. Stopping before 0 avoids a leading mark on
            // lengths such as six.
            for (qsizetype at = integer.size() - 3; at > 0; at -= 3)
                integer.insert(at, QChar(m_separators.thousands));
        }
        if (pick(0, 1) == 0)
            integer += QString(QChar(m_separators.decimal)) + QChar(u'0' + pick(0, 9));
        return integer;
    }

private:
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }

    std::mt19937 m_random;
    Separators m_separators;
};

struct Shape {
    const char *name;
    std::function<std::unique_ptr<QDialog>()> open;
    const CalculatorInputs *inputs;
    // Parallel to inputs->fields and to usual: the value at one index is typed into that field and
    // written under that column, so all three lists need the same order and length.
    QStringList columns;
    std::vector<Span> usual;
};

const std::vector<Shape> &Shapes()
{
    // Built on the first call and kept until the program ends, so references into the list stay
    // valid for callers.
    static const std::vector<Shape> shapes = {
        {"cylindrical",
         [] { return std::make_unique<varlo::TCilindricForm>(); },
         &CilindricInputs,
         {"package_diameter", "tube_diameter", "traverse", "yarn_weight"},
         {{120, 250}, {30, 90}, {100, 200}, {400, 2500}}},
        {"conical",
         [] { return std::make_unique<varlo::TConicForm>(); },
         &ConicInputs,
         {"max_package_diameter", "min_package_diameter", "traverse", "max_tube_diameter",
          "min_tube_diameter", "yarn_weight"},
         {{150, 260}, {120, 200}, {100, 200}, {50, 90}, {30, 60}, {400, 2500}}},
    };
    return shapes;
}

// What "=" shows, with an overflow (reported, the result left alone) named.
QString WindowOutcome(QDialog &window, const CalculatorInputs &inputs, const QStringList &texts)
{
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (texts[i].isEmpty()) {
            EraseByKeyboard(window, qPrintable(inputs.fields[i]));
        } else {
            TypeInto(window, inputs.fields[i], texts[i]);
            // A text altered by the field would make the two sides calculate different inputs. The
            // message returned here matches no outcome of the command, so the row fails and shows
            // the text.
            if (Text(window, inputs.fields[i]) != texts[i])
                return QStringLiteral("field refused typing: ") + texts[i];
        }
    }
    // Emptied after typing and before the click, so that only the click's own report counts as an
    // overflow.
    TestApp::instance()->clearErrors();
    ClickEquals(window);
    if (!TestApp::instance()->errors().empty())
        return QStringLiteral("overflow");
    return Text(window, ResultField);
}

// What the command gives for each row of the lot, in the same terms.
QStringList CommandOutcomes(const QString &csv, const Separators &separators)
{
    QProcess process;
    // A semicolon separates the cells because both comma and point can occur inside a number, as
    // in 1.500,5.
    process.start(QStringLiteral(VARLO_DENSITY),
                  {QStringLiteral("--delimiter"), QStringLiteral(";"),
                   QStringLiteral("--decimal-separator"), QString(QChar(separators.decimal)),
                   QStringLiteral("-")});
    if (!process.waitForStarted())
        return {QStringLiteral("not started")};
    process.write(csv.toUtf8());
    // Closing the channel marks the end of the input; a reader that waits for the end of the lot
    // would otherwise never finish.
    process.closeWriteChannel();
    process.waitForFinished(120000);
    QStringList outcomes;
    const QByteArray text = process.readAllStandardOutput();
    const QStringList lines = QString::fromUtf8(text).split(u'\n');
    // The first line is the heading, and the split leaves an empty text after the final line
    // break; neither is an outcome.
    for (const QString &line : lines.mid(1)) {
        if (line.isEmpty())
            continue;
        const QStringList cells = line.split(u';');
        const QString &status = cells.last();
        // The status is the last cell and the density the one before it. A status that is neither
        // ok nor no result is passed on as it stands, so overflow has to match the window's word
        // exactly.
        outcomes << (status == QLatin1String("ok")                   ? cells[cells.size() - 2]
                     : status.startsWith(QLatin1String("no result")) ? QString()
                                                                     : status);
    }
    return outcomes;
}

} // namespace

class DensityDifferentialTest : public QObject
{
    Q_OBJECT

private slots:
    void windowAndCommandShowTheSameTexts_data();
    void windowAndCommandShowTheSameTexts();
};

void DensityDifferentialTest::windowAndCommandShowTheSameTexts_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<bool>("commaDecimal");
    for (int shape = 0; shape < 2; ++shape) {
        for (const bool comma : {false, true}) {
            QTest::addRow("%s, decimal %s", Shapes()[shape].name, comma ? "comma" : "point")
                << shape << comma;
        }
    }
}

void DensityDifferentialTest::windowAndCommandShowTheSameTexts()
{
    QFETCH(int, shape);
    QFETCH(bool, commaDecimal);
    const Shape &s = Shapes()[shape];
    const Separators separators = commaDecimal ? Separators{u',', u'.'} : Separators{u'.', u','};
    // Set before the window opens and the generator starts, so that fields, generated texts and
    // the command's option all use the same decimal mark.
    varlo::SetCurrentSeparators(separators);

    std::unique_ptr<QDialog> window = s.open();
    QVERIFY(ShowActive(*window));
    // The offset is 0 to 3, for example 1 × 2 + 1 = 3 for conical with comma, so the four runs
    // draw from different seeds.
    TextGenerator generator(20261212u + unsigned(shape * 2 + commaDecimal), separators);
    QString csv = QStringLiteral("row;") + s.columns.join(u';') + u'\n';
    QStringList windowOutcomes;
    QList<QStringList> typed;
    for (int row = 1; row <= PackagesPerRun; ++row) {
        QStringList texts;
        for (const Span &usual : s.usual)
            texts << generator.next(usual);
        windowOutcomes << WindowOutcome(*window, *s.inputs, texts);
        typed << texts;
        csv += QString::number(row) + u';' + texts.join(u';') + u'\n';
    }
    varlo::SetCurrentSeparators(Separators{u'.', u','});

    const QStringList commandOutcomes = CommandOutcomes(csv, separators);
    // Outcomes are matched by position, so a missing line would shift all later ones. A command
    // that did not start returns a single entry and fails here.
    QCOMPARE(commandOutcomes.size(), windowOutcomes.size());
    int densities = 0;
    for (qsizetype i = 0; i < windowOutcomes.size(); ++i) {
        QVERIFY2(commandOutcomes[i] == windowOutcomes[i],
                 qPrintable(QStringLiteral("row %1 [%2]: window '%3', command '%4'")
                                .arg(i + 1)
                                .arg(typed[i].join(QStringLiteral(" | ")), windowOutcomes[i],
                                     commandOutcomes[i])));
        densities += !windowOutcomes[i].isEmpty() && windowOutcomes[i] != QLatin1String("overflow");
    }
    // The generated lot must reach the densities, not only the refusals.
    QVERIFY2(densities > PackagesPerRun / 2, qPrintable(QString::number(densities)));
}

VARLO_TEST_APP_MAIN(DensityDifferentialTest)
#include "density_differential_test.moc"
