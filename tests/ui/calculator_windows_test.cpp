// Both calculator windows, one table row each for every behaviour they share;
// what differs between them (layout, fields, worked example, the cases of
// their own formula) is in the row.
#include "ui/Cilindric.h"
#include "ui/Conic.h"

#include "calc/field_values.h"
#include "calculator_window_driver.h"
#include "test_app.h"

#include <functional>
#include <memory>
#include <vector>

using namespace varlo::testing;

namespace
{

// One calculation to type into a window. The texts in `typed` follow the order of the window's
// input fields and must match them in number, or TypeInputs aborts the run. An empty text means
// the field is never touched, and an empty `result` means that "=" has to clear the result field.
struct CalculationRow {
    const char *tag;
    QStringList typed;
    QString result;
};

// What a test needs to know of one calculator window.
struct CalculatorWindow {
    const char *tag;
    // Makes a new window that is not yet shown. A test owns the one it creates and destroys it on
    // return, so no typed text or focus carries over from one row to the next.
    std::function<std::unique_ptr<QDialog>()> create;
    const char *objectName;
    const char *title;
    // Checked as the current, the minimum and the maximum size alike, since the window is fixed.
    QSize size;
    // A reference, not a copy, so the object bound here has to outlive the table. The rows bind it
    // to the namespace-scope constants of the driver header.
    const CalculatorInputs &inputs;
    // The number of QLabel children, captions and unit labels together. The font test compares it
    // before it looks at the labels, so a label added to a window has to be counted here.
    int labelCount;
    // The number of NumericEdit children including the read-only result, hence one more than the
    // entries of `inputs.fields`.
    int fieldCount;
    // The whole focus cycle from the control focused on opening: the inputs, then the button, then
    // the result, after which Tab wraps round to the first entry.
    QStringList tabOrder;
    // Position and size by object name, relative to the widget's parent as QWidget::geometry()
    // gives them.
    std::vector<ComponentGeometry> geometry;
    // Pairs a label with the field on its row. The check tells captions from units by position:
    // beside packEdit, which covers x 240 to 320, Label1 at 32 is a caption and must end before
    // 240, while Label6 at 328 is a unit and must end within the window.
    std::vector<LabelBesideField> labels;
    // Rows for `calculates`. For a package of 180, no tube, a traverse of 150 and 1250 of yarn,
    // the volume is pi/4 * 180 * 180 * 150, about 3817035 mm3, and 1250 / 3.817035 gives the
    // "327.5" shown. The rows named for precision lie so close to a rounding boundary that the
    // width of the intermediate values decides the last digit.
    std::vector<CalculationRow> calculations;
    // Opened on the worked example: types values whose net volume overflows
    // the single range, then the values of a result that differs from it.
    std::function<void(QDialog &)> typeOverflow;
    // Typed over the overflowing values, so an empty text keeps what typeOverflow left. In the
    // cylindrical row the tube was erased there and became zero on losing the focus, which makes
    // the calculation one for a solid package.
    QStringList afterOverflow;
    QString afterOverflowResult;
};

// The table behind the tests. Test rows carry only an index into it, because the factories and
// references in a row do not fit a Qt Test column.
const std::vector<CalculatorWindow> &Windows()
{
    // Built on the first call and constant afterwards, so indexes and references into it stay
    // valid for the whole run. The order of the entries fixes the index of each window.
    static const std::vector<CalculatorWindow> windows{
        {
            "cylindrical",
            [] { return std::make_unique<varlo::TCilindricForm>(); },
            "CilindricForm",
            "CYLINDRICAL SHAPE",
            QSize(425, 381),
            CilindricInputs,
            10,
            5,
            {"packEdit", "dyeEdit", "travEdit", "yarnEdit", "calcButton", "densEdit"},
            // Label4 is 2 pixels wider than on the original desktop: its caption
            // is that much wider in the substitute face.
            {{"Image1", {144, 8, 273, 81}},
             {"Label1", {32, 112, 194, 16}},
             {"packEdit", {240, 104, 81, 24}},
             {"Label6", {328, 112, 30, 16}},
             {"Label2", {32, 144, 192, 16}},
             {"dyeEdit", {240, 144, 81, 24}},
             {"Label7", {328, 152, 30, 16}},
             {"Label3", {32, 184, 152, 16}},
             {"travEdit", {240, 184, 81, 24}},
             {"Label8", {328, 192, 30, 16}},
             {"Label4", {32, 224, 172, 16}},
             {"yarnEdit", {240, 224, 81, 24}},
             {"Label9", {328, 232, 16, 16}},
             {"calcButton", {224, 264, 113, 33}},
             {"Label5", {32, 312, 146, 16}},
             {"densEdit", {240, 312, 81, 24}},
             {"Label10", {328, 312, 46, 16}}},
            {{"Label1", "packEdit"},
             {"Label6", "packEdit"},
             {"Label2", "dyeEdit"},
             {"Label7", "dyeEdit"},
             {"Label3", "travEdit"},
             {"Label8", "travEdit"},
             {"Label4", "yarnEdit"},
             {"Label9", "yarnEdit"},
             {"Label5", "densEdit"},
             {"Label10", "densEdit"}},
            // Package, tube, traverse, yarn weight.
            {{"worked example", CilindricInputs.example, CilindricInputs.exampleResult},
             // In double precision throughout this would be 469.1500087 and show 469.2.
             {"precision steps", {"152.9", "60", "155", "1129.6"}, "469.1"},
             {"empty tube is a solid package", {"180", "", "150", "1250"}, "327.5"},
             {"empty traverse", {"180", "60", "", "1250"}, ""},
             {"empty yarn weight", {"180", "60", "150", ""}, ""},
             {"zero yarn weight", {"180", "60", "150", "0"}, ""},
             {"tube wider than package", {"60", "180", "150", "1250"}, ""},
             {"tube as wide as package", {"180", "180", "150", "1250"}, ""},
             {"all empty", {"", "", "", ""}, ""}},
            // The net volume, about 7.85e38 mm3, is beyond the single range.
            [](QDialog &window) {
                // With a diameter and a traverse of 1e13 and no tube, the volume is pi/4 * 1e39,
                // while a single holds at most about 3.4e38.
                TypeInto(window, "packEdit", "10000000000000");
                // Erased by key, because TypeInto skips an empty text and would leave the tube of
                // the worked example in place.
                EraseByKeyboard(window, "dyeEdit");
                TypeInto(window, "travEdit", "10000000000000");
                TypeInto(window, "yarnEdit", "1");
            },
            {"180", "", "150", "1250"},
            "327.5",
        },
        {
            "conical",
            [] { return std::make_unique<varlo::TConicForm>(); },
            "ConicForm",
            "CONICAL SHAPE",
            QSize(425, 421),
            ConicInputs,
            14,
            7,
            {"maxpackEdit", "minpackEdit", "travEdit", "maxdiamEdit", "mindiamEdit", "yarnEdit",
             "calcButton", "densEdit"},
            {{"Image1", {144, 8, 273, 81}},       {"Label1", {32, 96, 170, 16}},
             {"maxpackEdit", {240, 96, 81, 24}},  {"Label6", {328, 96, 30, 16}},
             {"Label2", {32, 136, 166, 16}},      {"minpackEdit", {240, 136, 81, 24}},
             {"Label7", {328, 136, 30, 16}},      {"Label3", {32, 176, 152, 16}},
             {"travEdit", {240, 176, 81, 24}},    {"Label13", {328, 176, 30, 16}},
             {"Label11", {32, 216, 189, 16}},     {"maxdiamEdit", {240, 216, 81, 24}},
             {"Label14", {328, 216, 30, 16}},     {"Label12", {32, 256, 185, 16}},
             {"mindiamEdit", {240, 256, 81, 24}}, {"Label8", {328, 256, 30, 16}},
             {"Label4", {32, 296, 172, 16}},      {"yarnEdit", {240, 296, 81, 24}},
             {"Label9", {328, 296, 16, 16}},      {"calcButton", {224, 336, 113, 33}},
             {"Label5", {32, 384, 146, 16}},      {"densEdit", {240, 384, 81, 24}},
             {"Label10", {328, 384, 46, 16}}},
            {{"Label1", "maxpackEdit"},
             {"Label6", "maxpackEdit"},
             {"Label2", "minpackEdit"},
             {"Label7", "minpackEdit"},
             {"Label3", "travEdit"},
             {"Label13", "travEdit"},
             {"Label11", "maxdiamEdit"},
             {"Label14", "maxdiamEdit"},
             {"Label12", "mindiamEdit"},
             {"Label8", "mindiamEdit"},
             {"Label4", "yarnEdit"},
             {"Label9", "yarnEdit"},
             {"Label5", "densEdit"},
             {"Label10", "densEdit"}},
            // Package maximum and minimum, traverse, tube maximum and minimum,
            // yarn weight.
            {{"worked example", ConicInputs.example, ConicInputs.exampleResult},
             {"package diameters exchanged", {"160", "200", "150", "72", "52", "1500"}, "444.3"},
             {"tube diameters exchanged", {"200", "160", "150", "52", "72", "1500"}, "444.3"},
             // In double precision throughout this would be 442.0500039 and show 442.1.
             {"precision steps", {"200.5", "169.8", "145", "68", "50", "1553.1"}, "442.0"},
             {"empty tube fields", {"200", "160", "150", "", "", "1500"}, "391.4"},
             {"tube wider at one end, smaller in volume",
              {"100", "100", "150", "110", "10", "1000"},
              "1524.8"},
             {"tube larger than package", {"80", "60", "150", "110", "90", "1000"}, ""},
             {"empty traverse", {"210", "170", "", "70", "50", "1800"}, ""},
             {"empty yarn weight", {"200", "160", "150", "72", "52", ""}, ""},
             // A tube identical to its package holds no yarn, whatever rounding
             // the tube volume to single leaves over.
             {"tube identical to package, 100 and 80",
              {"100", "80", "150", "100", "80", "1000"},
              ""},
             {"tube identical to package, 100 and 100",
              {"100", "100", "150", "100", "100", "1000"},
              ""},
             {"all empty", {"", "", "", "", "", ""}, ""}},
            // The tube volume, about 1.05e39 mm3, overflows the single range
            // before the package, as large, is subtracted.
            [](QDialog &window) {
                // A cone frustum has the volume pi/12 * h * (D*D + D*d + d*d). With d zero, D 2e13
                // and h 1e13 that is pi/12 * 4e39, about 1.05e39. Package and tube get the same
                // diameters, so their exact difference is zero and only the separate volumes can
                // overflow.
                TypeInto(window, "maxpackEdit", "20000000000000");
                EraseByKeyboard(window, "minpackEdit");
                TypeInto(window, "travEdit", "10000000000000");
                TypeInto(window, "maxdiamEdit", "20000000000000");
                // The small end has to be emptied here too, or the tube would keep the example's
                // diameter and no longer equal the package.
                EraseByKeyboard(window, "mindiamEdit");
            },
            ConicInputs.example,
            ConicInputs.exampleResult,
        },
    };
    return windows;
}

// The window of the current row, new.
const CalculatorWindow &RowWindow()
{
    // QFETCH needs an int column of exactly this name, so a data function whose test calls
    // RowWindow() must declare "window" and fill it with an index into Windows().
    QFETCH(int, window);
    return Windows()[std::size_t(window)];
}

// One row per window, for the tests that have no rows of their own.
void WindowRows()
{
    QTest::addColumn<int>("window");
    for (std::size_t i = 0; i < Windows().size(); ++i)
        QTest::newRow(Windows()[i].tag) << int(i);
}

// Puts the window's tag before the row's, since the windows share row names such as "Label1" and
// "worked example" and a failure has to tell them apart. The returned array lives until the end of
// the newRow statement, and newRow copies the text.
QByteArray RowTag(const CalculatorWindow &window, const char *row)
{
    return QByteArray(window.tag) + ": " + row;
}

} // namespace

// Qt Test runs the private slots as tests and calls the slot named with the suffix `_data` first
// to fill the table for its partner, so the two names have to be changed together. Test bodies
// mostly pick the row's window, create it and hand it to a Check function of the driver. Q_OBJECT
// in a source file is why the moc output is included at the end.
class CalculatorWindowsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void windowSettings_data() { WindowRows(); }
    void windowSettings();
    void componentGeometry_data();
    void componentGeometry();
    void labelsShowTheirWholeTextClearOfTheFields_data();
    void labelsShowTheirWholeTextClearOfTheFields();
    void fonts_data() { WindowRows(); }
    void fonts();
    void opensEmptyAndCentredWithTheFocusInTheFirstField_data() { WindowRows(); }
    void opensEmptyAndCentredWithTheFocusInTheFirstField();
    void tabCyclesThroughTheTabOrder_data() { WindowRows(); }
    void tabCyclesThroughTheTabOrder();
    void arrowKeysOnTheButtonMoveTheFocus_data();
    void arrowKeysOnTheButtonMoveTheFocus();

    void calculates_data();
    void calculates();
    void equalsRightAfterOpeningGivesNoResult_data() { WindowRows(); }
    void equalsRightAfterOpeningGivesNoResult();
    void resultWaitsForTheNextEquals_data() { WindowRows(); }
    void resultWaitsForTheNextEquals();
    void overflowLeavesTheResultAndIsReportedOnce_data() { WindowRows(); }
    void overflowLeavesTheResultAndIsReportedOnce();
    void yarnWeightIsReadOnlyWhenThereIsRoomForYarn_data();
    void yarnWeightIsReadOnlyWhenThereIsRoomForYarn();

    void enterClicksOnlyAFocusedButton_data();
    void enterClicksOnlyAFocusedButton();
    void spaceClicksTheFocusedButton_data() { WindowRows(); }
    void spaceClicksTheFocusedButton();
    void escapeClosesNothing_data() { WindowRows(); }
    void escapeClosesNothing();
    void closingEndsTheModalDisplayWithCancel_data() { WindowRows(); }
    void closingEndsTheModalDisplayWithCancel();
    void tabbingThroughTheEmptyResultLeavesZero_data() { WindowRows(); }
    void tabbingThroughTheEmptyResultLeavesZero();
};

// Runs once before the first test. The tables write numbers with a decimal point, as in "152.9",
// and compare results as text, so the separators must be set before anything is typed.
void CalculatorWindowsTest::initTestCase()
{
    varlo::SetCurrentSeparators(varlo::Separators{u'.', u','});
}

// Runs before every data row. The error list belongs to the application object and outlives the
// windows, so errors left by one row would spoil the counts of the next.
void CalculatorWindowsTest::init()
{
    TestApp::instance()->clearErrors();
}

void CalculatorWindowsTest::windowSettings()
{
    const CalculatorWindow &row = RowWindow();
    const auto window = row.create();
    // The window is not shown here: these are settings it must have straight from its constructor.
    CheckCalculatorWindowSettings(*window, row.objectName, row.title, row.size, row.inputs.fields);
}

void CalculatorWindowsTest::componentGeometry_data()
{
    QTest::addColumn<int>("window");
    QTest::addColumn<QString>("component");
    QTest::addColumn<QRect>("geometry");
    for (std::size_t i = 0; i < Windows().size(); ++i) {
        for (const ComponentGeometry &component : Windows()[i].geometry)
            QTest::newRow(RowTag(Windows()[i], component.name))
                << int(i) << QString::fromLatin1(component.name) << component.geometry;
    }
}

void CalculatorWindowsTest::componentGeometry()
{
    QFETCH(QString, component);
    const auto window = RowWindow().create();
    // Looked up as QWidget, because the listed components are pictures, labels, fields and a
    // button.
    const auto *widget = window->findChild<QWidget *>(component);
    QVERIFY(widget);
    QTEST(widget->geometry(), "geometry");
}

void CalculatorWindowsTest::labelsShowTheirWholeTextClearOfTheFields_data()
{
    QTest::addColumn<int>("window");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("field");
    for (std::size_t i = 0; i < Windows().size(); ++i) {
        for (const LabelBesideField &row : Windows()[i].labels)
            QTest::newRow(RowTag(Windows()[i], row.label))
                << int(i) << QString::fromLatin1(row.label) << QString::fromLatin1(row.field);
    }
}

// Needs no shown window, since the check uses only font metrics and the geometry set at
// construction. The label and field names are fetched from the row inside the driver function.
void CalculatorWindowsTest::labelsShowTheirWholeTextClearOfTheFields()
{
    const auto window = RowWindow().create();
    CheckLabelClearOfField(*window);
}

void CalculatorWindowsTest::fonts()
{
    const CalculatorWindow &row = RowWindow();
    const auto window = row.create();
    CheckFonts(*window, row.labelCount, row.fieldCount);
}

void CalculatorWindowsTest::opensEmptyAndCentredWithTheFocusInTheFirstField()
{
    const CalculatorWindow &row = RowWindow();
    const auto window = row.create();
    CheckOpensEmptyAndCentred(*window, row.inputs.fields);
}

void CalculatorWindowsTest::tabCyclesThroughTheTabOrder()
{
    const CalculatorWindow &row = RowWindow();
    const auto window = row.create();
    // CheckTabCycle starts from whatever widget has the focus and does not show a window itself,
    // so the window must be active before it runs.
    QVERIFY(ShowActive(*window));
    CheckTabCycle(row.tabOrder);
}

// The arrows step to the neighbours of the button in the tab order: Right and Down to the result
// after it, Left and Up to the yarn weight before it. One key table serves both windows because
// both end with these three controls.
void CalculatorWindowsTest::arrowKeysOnTheButtonMoveTheFocus_data()
{
    QTest::addColumn<int>("window");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("focus");
    const struct {
        const char *tag;
        Qt::Key key;
        const char *focus;
    } keys[] = {{"Right", Qt::Key_Right, "densEdit"},
                {"Down", Qt::Key_Down, "densEdit"},
                {"Left", Qt::Key_Left, "yarnEdit"},
                {"Up", Qt::Key_Up, "yarnEdit"}};
    for (std::size_t i = 0; i < Windows().size(); ++i) {
        // The key travels as an int and is cast back to Qt::Key in the driver, which fetches the
        // column as int.
        for (const auto &key : keys)
            QTest::newRow(RowTag(Windows()[i], key.tag))
                << int(i) << int(key.key) << QString::fromLatin1(key.focus);
    }
}

void CalculatorWindowsTest::arrowKeysOnTheButtonMoveTheFocus()
{
    const auto window = RowWindow().create();
    CheckArrowKeyOnTheButton(*window);
}

void CalculatorWindowsTest::calculates_data()
{
    QTest::addColumn<int>("window");
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QString>("result");
    for (std::size_t i = 0; i < Windows().size(); ++i) {
        for (const CalculationRow &row : Windows()[i].calculations)
            QTest::newRow(RowTag(Windows()[i], row.tag)) << int(i) << row.typed << row.result;
    }
}

// The driver puts 999 into the result before typing, so a row that expects an empty result proves
// the field was cleared and not merely never written.
void CalculatorWindowsTest::calculates()
{
    const CalculatorWindow &row = RowWindow();
    const auto window = row.create();
    CheckCalculates(*window, row.inputs.fields);
}

void CalculatorWindowsTest::equalsRightAfterOpeningGivesNoResult()
{
    const CalculatorWindow &row = RowWindow();
    const auto window = row.create();
    CheckEqualsRightAfterOpeningGivesNoResult(*window, row.inputs.fields);
}

void CalculatorWindowsTest::resultWaitsForTheNextEquals()
{
    const CalculatorWindow &row = RowWindow();
    const auto window = row.create();
    CheckResultWaitsForTheNextEquals(*window, row.inputs);
}

void CalculatorWindowsTest::overflowLeavesTheResultAndIsReportedOnce()
{
    const CalculatorWindow &row = RowWindow();
    const auto window = row.create();
    // A failed check inside the helper returns only from the helper. Without the test of
    // currentTestFailed() below, the overflow part would go on with a window that never showed the
    // example result.
    OpenWithExampleResult(*window, row.inputs);
    if (QTest::currentTestFailed())
        return;

    row.typeOverflow(*window);
    ClickEquals(*window);
    // Comparing the whole list checks both the message and that it came once.
    QCOMPARE(TestApp::instance()->errorMessages(), QStringList{"Floating point overflow"});
    // The example's result still stands, so the failed calculation neither wrote nor cleared the
    // field.
    QCOMPARE(Text(*window, ResultField), row.inputs.exampleResult);
    QVERIFY(window->isVisible());

    // The same window is used again to show that it still calculates after the error.
    TypeInputs(*window, row.inputs.fields, row.afterOverflow);
    ClickEquals(*window);
    QCOMPARE(Text(*window, ResultField), row.afterOverflowResult);
    // The list has not been cleared since the overflow, so a size of one means the second
    // calculation added no error.
    QCOMPARE(TestApp::instance()->errors().size(), size_t(1));
}

void CalculatorWindowsTest::yarnWeightIsReadOnlyWhenThereIsRoomForYarn_data()
{
    QTest::addColumn<int>("window");
    QTest::addColumn<QString>("traverse");
    QTest::addColumn<int>("errors");
    QTest::addColumn<QString>("result");
    for (std::size_t i = 0; i < Windows().size(); ++i) {
        // The driver types a weight of 309 nines, beyond the largest double of about 1.8e308. With
        // a traverse of 150 the weight is read and fails, so one error is reported and the 999 put
        // in beforehand stays, shown as "999.0".
        QTest::newRow(RowTag(Windows()[i], "room for yarn: the weight is read and overflows"))
            << int(i) << "150" << 1 << "999.0";
        // The empty traverse is never typed, so the volume is zero. The result is cleared without
        // an error although the same oversized weight stands in its field.
        QTest::newRow(RowTag(Windows()[i], "no room: the weight is not read"))
            << int(i) << "" << 0 << "";
    }
}

void CalculatorWindowsTest::yarnWeightIsReadOnlyWhenThereIsRoomForYarn()
{
    const CalculatorWindow &row = RowWindow();
    const auto window = row.create();
    CheckYarnWeightIsReadOnlyWhenThereIsRoomForYarn(*window, row.inputs);
}

// The row's key is the one pressed on the button. Both Enter keys are first tried in the yarn
// field whatever the row, and must do nothing there.
void CalculatorWindowsTest::enterClicksOnlyAFocusedButton_data()
{
    QTest::addColumn<int>("window");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    for (std::size_t i = 0; i < Windows().size(); ++i) {
        QTest::newRow(RowTag(Windows()[i], "Return"))
            << int(i) << int(Qt::Key_Return) << int(Qt::NoModifier);
        // The keypad's Enter is a key code of its own and arrives with the keypad modifier, so the
        // row sends both as a real key press would.
        QTest::newRow(RowTag(Windows()[i], "keypad Enter"))
            << int(i) << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    }
}

void CalculatorWindowsTest::enterClicksOnlyAFocusedButton()
{
    const CalculatorWindow &row = RowWindow();
    const auto window = row.create();
    CheckEnterClicksOnlyAFocusedButton(*window, row.inputs);
}

// Press and release are sent separately, with the result checked empty in between, because a
// button clicks on the release of Space.
void CalculatorWindowsTest::spaceClicksTheFocusedButton()
{
    const CalculatorWindow &row = RowWindow();
    const auto window = row.create();
    CheckSpaceClicksTheFocusedButton(*window, row.inputs);
}

void CalculatorWindowsTest::escapeClosesNothing()
{
    const CalculatorWindow &row = RowWindow();
    const auto window = row.create();
    CheckEscapeClosesNothing(*window, row.inputs);
}

void CalculatorWindowsTest::closingEndsTheModalDisplayWithCancel()
{
    // Left hidden on purpose: exec() in the driver shows the window, and a zero timer queued
    // before it sends Escape and then closes the window from inside the modal loop. Without that
    // close, exec() would not return.
    const auto window = RowWindow().create();
    CheckClosingEndsTheModalDisplayWithCancel(*window);
}

void CalculatorWindowsTest::tabbingThroughTheEmptyResultLeavesZero()
{
    // Nothing is calculated first, since the check depends on the result field still being empty
    // when the focus enters it. Leaving it then turns the empty text into "0.0".
    const auto window = RowWindow().create();
    CheckTabbingThroughTheEmptyResultLeavesZero(*window);
}

VARLO_TEST_APP_MAIN(CalculatorWindowsTest)
#include "calculator_windows_test.moc"
