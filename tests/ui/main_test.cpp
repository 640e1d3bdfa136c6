/*
 * Checks the main window's layout, pixels, focus order, accessibility texts and the way it opens
 * calculators. Before each function and data row, init builds and activates a fresh TMainForm in
 * m_form, and cleanup destroys it afterwards. Opening a calculator blocks the test until the
 * dialog ends, so WhenModal has to be armed first: its timer runs inside the dialog's event loop,
 * hands the dialog to the test's callback and closes it. What the callback saw is kept in local
 * variables and checked only after the opening action has returned.
 */
#include "ui/Main.h"

#include "ui/Cilindric.h"
#include "ui/Conic.h"
#include "ui/NumericEdit.h"
#include "ui/PictureBox.h"
#include "ui/PictureButton.h"

#include "test_app.h"

#include <QAccessible>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <memory>

using varlo::PictureButton;
using varlo::TCilindricForm;
using varlo::TConicForm;
using varlo::TMainForm;

namespace
{

// Fully opaque, as are the pixels read from the Format_RGB32 images below, so colours can be
// compared as plain numbers.
const QRgb White = qRgb(255, 255, 255);

QString FocusName()
{
    const QWidget *focus = QApplication::focusWidget();
    return focus ? focus->objectName() : QString();
}

// What a test saw of a calculator while its modal display ran.
struct ModalVisit {
    QString className;
    // The starting values fail the checks, so a visit that never took place cannot pass.
    bool mainWindowBlocked = false;
    bool fieldsEmpty = false;
    int fieldCount = 0;
};

// Runs `inspect` on the modal dialog as soon as its display has started, then
// closes the dialog as its close box would. Arm it before the action that opens
// the dialog; the action returns once the dialog has ended.
void WhenModal(const std::function<void(QDialog &)> &inspect, int triesLeft = 200)
{
    // The callback is copied into the timer because this function returns before it fires; what
    // the callback captured by reference must still live then. While no visible modal dialog
    // exists, a new timer is armed with one try less. That allows 201 looks, 5 ms apart, or about
    // a second, after which it gives up without calling inspect.
    QTimer::singleShot(5, [inspect, triesLeft] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible()) {
            if (triesLeft > 0) {
                WhenModal(inspect, triesLeft - 1);
            }
            return;
        }
        // Inspection comes before closing, since the dialog can be destroyed once its modal
        // display has ended.
        inspect(*dialog);
        dialog->close();
    });
}

ModalVisit Inspect(QDialog &dialog, const TMainForm &mainForm)
{
    ModalVisit visit;
    visit.className = QString::fromLatin1(dialog.metaObject()->className());
    // Being modal is not enough: the application's current modal window has to be this dialog's
    // own native window, and a different one from the main window's.
    visit.mainWindowBlocked = QGuiApplication::modalWindow() == dialog.windowHandle() &&
                              mainForm.windowHandle() != dialog.windowHandle();
    const QList<varlo::NumericEdit *> fields = dialog.findChildren<varlo::NumericEdit *>();
    visit.fieldCount = static_cast<int>(fields.size());
    // all_of is also true for an empty list, so fieldsEmpty means something only together with the
    // check of fieldCount.
    visit.fieldsEmpty = std::all_of(fields.begin(), fields.end(), [](const varlo::NumericEdit *f) {
        return f->text().isEmpty();
    });
    return visit;
}

} // namespace

class MainTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void placesItsComponents_data();
    void placesItsComponents();
    void isTheWhiteMainWindow();
    void fitsTheBannerAndLeavesTheRestWhite();
    void drawsGlyphWhiteAsButtonFace_data();
    void drawsGlyphWhiteAsButtonFace();
    void startsWithFocusOnCylindricalButton();
    void cyclesFocusWithTabAndArrows_data();
    void cyclesFocusWithTabAndArrows();
    void escapeChangesNothing();
    void opensAFreshModalCalculatorEachTime_data();
    void opensAFreshModalCalculatorEachTime();
    void ignoresItsButtonsWhileACalculatorIsOpen();
    void exitButtonClosesTheWindow();
    void maximizingKeepsTheLayout();
    void describesItsWindowsToAssistiveTechnology_data();
    void describesItsWindowsToAssistiveTechnology();
    void carriesHighDensityArtwork();

private:
    PictureButton *button(const char *name) const;

    std::unique_ptr<TMainForm> m_form;
};

void MainTest::initTestCase()
{
    // Closing the main window would otherwise end the test's own event loops.
    QApplication::setQuitOnLastWindowClosed(false);
}

void MainTest::init()
{
    // Key and focus tests need an active window. If activation fails, the check ends init and the
    // test function is skipped.
    m_form = std::make_unique<TMainForm>();
    m_form->show();
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
}

void MainTest::cleanup()
{
    // Destroys the window before the next init runs; assigning the new one over it would let two
    // main windows exist for a moment.
    m_form.reset();
}

PictureButton *MainTest::button(const char *name) const
{
    auto *found = m_form->findChild<PictureButton *>(QLatin1String(name));
    // Ends the whole program rather than one test, so callers can use the result without a null
    // check. The button stays owned by m_form.
    if (found == nullptr) {
        qFatal("no button %s", name);
    }
    return found;
}

void MainTest::placesItsComponents_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("caption");

    QTest::newRow("Image1") << "Image1" << QRect(0, 0, 641, 185) << QString();
    QTest::newRow("cilButton") << "cilButton" << QRect(96, 240, 185, 121) << "CYLINDRICAL SHAPE";
    QTest::newRow("conButton") << "conButton" << QRect(328, 240, 193, 121) << "CONICAL SHAPE";
    QTest::newRow("exitButton") << "exitButton" << QRect(552, 416, 73, 41) << "Exit";
}

void MainTest::placesItsComponents()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, caption);

    auto *component = m_form->findChild<QWidget *>(name);
    QVERIFY(component != nullptr);
    QCOMPARE(component->geometry(), geometry);
    // Image1 is no PictureButton, so its row checks the geometry alone and its empty caption is
    // not used.
    if (auto *pictureButton = qobject_cast<PictureButton *>(component)) {
        QCOMPARE(pictureButton->text(), caption);
        QVERIFY(pictureButton->font().bold());
        QCOMPARE(pictureButton->font().pixelSize(), 11);
        QCOMPARE(varlo::CaptionHeight(pictureButton->font()), 13);
    }
}

void MainTest::isTheWhiteMainWindow()
{
    QCOMPARE(m_form->objectName(), QStringLiteral("MainForm"));
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Varlo Package Density Calculator"));
    QCOMPARE(m_form->size(), QSize(643, 487));
    // A minimum equal to the opening size means that the window can grow but not shrink below its
    // layout.
    QCOMPARE(m_form->minimumSize(), QSize(643, 487));
    QCOMPARE(m_form->palette().color(QPalette::Window), QColor(Qt::white));
    QCOMPARE(button("cilButton")->glyph().size(), QSize(100, 90));
    QCOMPARE(button("cilButton")->glyphLayout(), PictureButton::GlyphTop);
    QCOMPARE(button("conButton")->glyph().size(), QSize(100, 95));
    QCOMPARE(button("conButton")->glyphLayout(), PictureButton::GlyphTop);
    QVERIFY(button("exitButton")->glyph().isNull());
}

void MainTest::fitsTheBannerAndLeavesTheRestWhite()
{
    auto *banner = m_form->findChild<varlo::PictureBox *>(QStringLiteral("Image1"));
    QVERIFY(banner != nullptr);
    // The box is 185 pixels high, but the picture fills only 169 of them at full width, which
    // leaves 16 blank rows at the bottom.
    QCOMPARE(banner->drawnRect(), QRect(0, 0, 641, 169));

    const QImage shown = m_form->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Makes sure that one image pixel is one window unit. On a display with a ratio of 2 the grab
    // would be 1286 by 974, and the coordinates below would hit other places.
    QCOMPARE(shown.size(), QSize(643, 487));
    // From the first row under the drawn picture to the last one above the two large buttons,
    // which start at 240.
    for (int y = 169; y < 240; ++y) {
        for (int x = 0; x < 643; ++x) {
            QVERIFY2(shown.pixel(x, y) == White,
                     qPrintable(QStringLiteral("(%1, %2)").arg(x).arg(y)));
        }
    }
    int bannerInk = 0;
    for (int y = 0; y < 169; ++y) {
        QCOMPARE(shown.pixel(641, y), White);
        QCOMPARE(shown.pixel(642, y), White);
        for (int x = 0; x < 641; ++x) {
            bannerInk += shown.pixel(x, y) != White ? 1 : 0;
        }
    }
    // At least a twentieth of the banner, more than 5416 of its 108329 pixels, must not be white;
    // a picture that failed to load would otherwise pass the white checks.
    QVERIFY(bannerInk > 641 * 169 / 20);
}

void MainTest::drawsGlyphWhiteAsButtonFace_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("glyphPath");
    QTest::addColumn<QPoint>("glyphTopLeft");
    // The offset of the glyph inside its button. Horizontally it is centred with the half pixel
    // rounded up: (185 - 100) / 2 = 42.5 gives 43 here, and (193 - 100) / 2 = 46.5 gives 47 for
    // the conical button.
    QTest::newRow("cilButton") << "cilButton"
                               << ":/assets/cylindrical_tubes.bmp" << QPoint(43, 7);
    QTest::newRow("conButton") << "conButton"
                               << ":/assets/conical_tubes.bmp" << QPoint(47, 5);
}

void MainTest::drawsGlyphWhiteAsButtonFace()
{
    QFETCH(QString, name);
    QFETCH(QString, glyphPath);
    QFETCH(QPoint, glyphTopLeft);

    PictureButton *glyphButton = button(name.toLatin1().constData());
    const QImage glyph = QImage(glyphPath).convertToFormat(QImage::Format_RGB32);
    const QRgb face = glyphButton->palette().color(QPalette::Button).rgb();
    // With a white button face, replaced and untouched pixels would look the same and the
    // comparison below would prove nothing.
    QVERIFY(face != White);

    const QImage shown = m_form->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Window coordinates of the glyph's corner, for cilButton (96, 240) + (43, 7) = (139, 247).
    const QPoint origin = glyphButton->pos() + glyphTopLeft;
    int kept = 0;
    for (int y = 0; y < glyph.height(); ++y) {
        for (int x = 0; x < glyph.width(); ++x) {
            const QRgb stored = glyph.pixel(x, y);
            QCOMPARE(shown.pixel(origin + QPoint(x, y)), stored == White ? face : stored);
            // Only exact white may turn into the face colour. Counting pixels with all channels
            // from 0xf0 up that are not pure white shows that the artwork contains such cases, so
            // a replacement with tolerance would be noticed.
            const bool nearWhite = stored != White && qRed(stored) >= 0xf0 &&
                                   qGreen(stored) >= 0xf0 && qBlue(stored) >= 0xf0;
            kept += nearWhite ? 1 : 0;
        }
    }
    QVERIFY(kept > 0);
}

void MainTest::startsWithFocusOnCylindricalButton()
{
    QCOMPARE(FocusName(), QStringLiteral("cilButton"));
}

void MainTest::cyclesFocusWithTabAndArrows_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("to");

    // The columns hold int, and Qt Test requires the streamed type to match the column's exactly,
    // hence the conversions of keys and modifiers.
    const int none = Qt::NoModifier;
    QTest::newRow("Tab") << "cilButton" << int(Qt::Key_Tab) << none << "conButton";
    QTest::newRow("Tab on") << "conButton" << int(Qt::Key_Tab) << none << "exitButton";
    QTest::newRow("Tab wraps") << "exitButton" << int(Qt::Key_Tab) << none << "cilButton";
    // Qt reports Shift+Tab as Key_Backtab with the Shift modifier, not as Key_Tab.
    QTest::newRow("Shift+Tab wraps")
        << "cilButton" << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << "exitButton";
    QTest::newRow("Shift+Tab back")
        << "exitButton" << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << "conButton";
    QTest::newRow("Right") << "cilButton" << int(Qt::Key_Right) << none << "conButton";
    QTest::newRow("Down") << "conButton" << int(Qt::Key_Down) << none << "exitButton";
    QTest::newRow("Right wraps") << "exitButton" << int(Qt::Key_Right) << none << "cilButton";
    QTest::newRow("Left wraps") << "cilButton" << int(Qt::Key_Left) << none << "exitButton";
    QTest::newRow("Up") << "conButton" << int(Qt::Key_Up) << none << "cilButton";
    QTest::newRow("Left") << "exitButton" << int(Qt::Key_Left) << none << "conButton";
}

void MainTest::cyclesFocusWithTabAndArrows()
{
    QFETCH(QString, from);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, to);

    PictureButton *start = button(from.toLatin1().constData());
    start->setFocus(Qt::TabFocusReason);
    QCOMPARE(FocusName(), from);
    QTest::keyClick(start, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(FocusName(), to);
}

void MainTest::escapeChangesNothing()
{
    QTest::keyClick(button("cilButton"), Qt::Key_Escape);
    QVERIFY(m_form->isVisible());
    QCOMPARE(FocusName(), QStringLiteral("cilButton"));
    QVERIFY(QApplication::activeModalWidget() == nullptr);
}

void MainTest::opensAFreshModalCalculatorEachTime_data()
{
    QTest::addColumn<QString>("opener");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("className");
    QTest::addColumn<int>("fieldCount");

    // The count includes the result field: four inputs and the result here, six and the result for
    // the conical window.
    QTest::newRow("cylindrical by Enter")
        << "cilButton" << int(Qt::Key_Return) << "varlo::TCilindricForm" << 5;
    QTest::newRow("conical by Space")
        << "conButton" << int(Qt::Key_Space) << "varlo::TConicForm" << 7;
}

void MainTest::opensAFreshModalCalculatorEachTime()
{
    QFETCH(QString, opener);
    QFETCH(int, key);
    QFETCH(QString, className);
    QFETCH(int, fieldCount);

    PictureButton *openerButton = button(opener.toLatin1().constData());
    // The second round is the real test of freshness, as the first one leaves 123 typed in a
    // field.
    for (int opening = 0; opening < 2; ++opening) {
        openerButton->setFocus(Qt::TabFocusReason);
        ModalVisit visit;
        WhenModal([&](QDialog &dialog) {
            // Looks before typing; the other way round, fieldsEmpty would be false on every
            // opening.
            visit = Inspect(dialog, *m_form);
            // Typed text must not carry over to the next opening.
            if (auto *field = dialog.findChild<varlo::NumericEdit *>()) {
                field->setFocus(Qt::TabFocusReason);
                QTest::keyClicks(field, QStringLiteral("123"));
            }
        });
        if (key == Qt::Key_Space) {
            // Space presses the button down and clicks it on release, so no dialog may exist in
            // between. The release then blocks until WhenModal's timer has closed the dialog.
            QTest::keyPress(openerButton, Qt::Key_Space);
            QVERIFY(m_form->findChildren<QDialog *>().isEmpty());
            QTest::keyRelease(openerButton, Qt::Key_Space);
        } else {
            QTest::keyClick(openerButton, Qt::Key(key));
        }

        QCOMPARE(visit.className, className);
        QVERIFY(visit.mainWindowBlocked);
        QCOMPARE(visit.fieldCount, fieldCount);
        QVERIFY(visit.fieldsEmpty);
        // Destroyed as soon as its display ended; the opener has the focus again.
        QVERIFY(m_form->findChildren<QDialog *>().isEmpty());
        // Focus comes back when the main window is activated again, which can take some turns of
        // the event loop, so the comparison is retried.
        QTRY_COMPARE(FocusName(), opener);
    }
}

void MainTest::ignoresItsButtonsWhileACalculatorIsOpen()
{
    QPointer<QDialog> second;
    // A count that cannot occur, so the test fails if the callback never runs.
    int dialogsWhileOpen = -1;
    WhenModal([&](QDialog &) {
        // If the click got through it would open a second, nested calculator:
        // close that one too, so that a failure does not hang the test.
        QTimer::singleShot(500, [&] {
            if (auto *nested = m_form->findChild<TConicForm *>()) {
                second = nested;
                nested->close();
            }
        });
        PictureButton *conButton = button("conButton");
        // Sent to the native window at the button's centre, (424, 300), the click takes the route
        // of a real one, where the modal dialog blocks it. A click sent to the button widget
        // itself would bypass that and prove nothing.
        QTest::mouseClick(m_form->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          conButton->geometry().center());
        // Exactly one dialog is expected, the cylindrical calculator that is running this
        // callback.
        dialogsWhileOpen = static_cast<int>(m_form->findChildren<QDialog *>().size());
    });
    QTest::keyClick(button("cilButton"), Qt::Key_Return);

    QCOMPARE(dialogsWhileOpen, 1);
    QVERIFY(second.isNull());
    QTRY_COMPARE(FocusName(), QStringLiteral("cilButton"));
}

void MainTest::exitButtonClosesTheWindow()
{
    PictureButton *exitButton = button("exitButton");
    exitButton->setFocus(Qt::TabFocusReason);
    QTest::keyClick(exitButton, Qt::Key_Return);
    // The window is closed but not destroyed: m_form still owns it, so it can be asked here and is
    // deleted in cleanup.
    QVERIFY(!m_form->isVisible());
}

void MainTest::maximizingKeepsTheLayout()
{
    m_form->showMaximized();
    // The window system resizes the window in its own time; the layout is worth checking only once
    // both sides have really grown.
    QTRY_VERIFY(m_form->width() > 643 && m_form->height() > 487);

    // The same rectangles as in the normal window: buttons neither move nor stretch with it.
    QCOMPARE(button("cilButton")->geometry(), QRect(96, 240, 185, 121));
    QCOMPARE(button("exitButton")->geometry(), QRect(552, 416, 73, 41));
    auto *banner = m_form->findChild<varlo::PictureBox *>(QStringLiteral("Image1"));
    QCOMPARE(banner->drawnRect(), QRect(0, 0, 641, 169));

    const QImage shown = m_form->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.pixel(shown.width() - 1, shown.height() - 1), White);
    // This point lies to the right of the normal width of 643, in area that exists only while
    // maximized and must be white too.
    QCOMPARE(shown.pixel(700, 100), White);

    m_form->showNormal();
    QTRY_COMPARE(m_form->size(), QSize(643, 487));
}

namespace
{

// The window a row of the accessibility table looks into, made as the program
// makes it: the main window, or a calculator owned by it.
std::unique_ptr<QWidget> MakeWindow(const QString &kind, QWidget *mainForm)
{
    // The caller owns the calculator although it also has a parent; it has to be destroyed before
    // the main window, which would otherwise delete it as its child. For the main window itself
    // the result is null.
    if (kind == QLatin1String("cylindrical"))
        return std::make_unique<TCilindricForm>(mainForm);
    if (kind == QLatin1String("conical"))
        return std::make_unique<TConicForm>(mainForm);
    return nullptr;
}

} // namespace

void MainTest::describesItsWindowsToAssistiveTechnology_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("component");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");

    // Without a description argument the row expects an empty one, so a description that appears
    // unasked also fails.
    const auto row = [](const char *window, const char *component, QAccessible::Role role,
                        const char *name, const char *description = "") {
        QTest::addRow("%s %s", window, component)
            << QString::fromLatin1(window) << QString::fromLatin1(component) << int(role)
            << QString::fromLatin1(name) << QString::fromLatin1(description);
    };
    row("main", "MainForm", QAccessible::Window, "Varlo Package Density Calculator");
    row("main", "Image1", QAccessible::Graphic, "Varlo logo");
    row("main", "cilButton", QAccessible::Button, "CYLINDRICAL SHAPE");
    row("main", "conButton", QAccessible::Button, "CONICAL SHAPE");
    row("main", "exitButton", QAccessible::Button, "Exit");

    const char *mm = "millimetres";
    // Rows for the components that both calculators have, added once for each window; the window's
    // name in front keeps the row names distinct.
    const auto calculator = [&](const char *window) {
        row(window, "Image1", QAccessible::Graphic, "Varlo logo");
        row(window, "travEdit", QAccessible::EditableText, "Average winding traverse", mm);
        row(window, "yarnEdit", QAccessible::EditableText, "Yarn weight (without the tube)",
            "grams");
        row(window, "calcButton", QAccessible::Button, "Calculate density");
        row(window, "densEdit", QAccessible::EditableText, "Average winding density",
            "grams per cubic decimetre");
    };
    row("cylindrical", "CilindricForm", QAccessible::Dialog, "CYLINDRICAL SHAPE");
    row("cylindrical", "packEdit", QAccessible::EditableText, "Outside diameter of the package",
        mm);
    row("cylindrical", "dyeEdit", QAccessible::EditableText, "Outside diameter of the dye tube",
        mm);
    calculator("cylindrical");
    row("conical", "ConicForm", QAccessible::Dialog, "CONICAL SHAPE");
    row("conical", "maxpackEdit", QAccessible::EditableText, "Maximum package diameter", mm);
    row("conical", "minpackEdit", QAccessible::EditableText, "Minimum package diameter", mm);
    row("conical", "maxdiamEdit", QAccessible::EditableText, "Maximum tube outside diameter", mm);
    row("conical", "mindiamEdit", QAccessible::EditableText, "Minimum tube outside diameter", mm);
    calculator("conical");
}

void MainTest::describesItsWindowsToAssistiveTechnology()
{
    QFETCH(QString, window);
    QFETCH(QString, component);
    QFETCH(int, role);
    QFETCH(QString, name);
    QFETCH(QString, description);

    const std::unique_ptr<QWidget> calculator = MakeWindow(window, m_form.get());
    QWidget *top = calculator ? calculator.get() : m_form.get();
    // findChild searches below an object and not the object itself, so the rows for MainForm,
    // CilindricForm and ConicForm need the comparison with top.
    QWidget *widget = top->objectName() == component ? top : top->findChild<QWidget *>(component);
    QVERIFY(widget != nullptr);
    // The interface belongs to Qt, which keeps it for the widget's lifetime; it must not be
    // deleted here.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(accessible != nullptr);
    QCOMPARE(int(accessible->role()), role);
    QCOMPARE(accessible->text(QAccessible::Name), name);
    QCOMPARE(accessible->text(QAccessible::Description), description);
}

void MainTest::carriesHighDensityArtwork()
{
    // Every picture of the windows has its copy at twice the size in pixels.
    const TCilindricForm cylindrical(m_form.get());
    // Both calculators are children of the main window but live on the stack. They are destroyed
    // when the function ends, before cleanup deletes the parent, and detach themselves from it.
    // Until then the main window's search also finds their pictures, which are simply checked
    // twice.
    const TConicForm conical(m_form.get());
    for (const QWidget *window :
         {static_cast<const QWidget *>(m_form.get()), static_cast<const QWidget *>(&cylindrical),
          static_cast<const QWidget *>(&conical)}) {
        for (const auto *box : window->findChildren<varlo::PictureBox *>()) {
            QVERIFY(!box->picture().isNull());
            QCOMPARE(box->highDensityPicture().size(), box->picture().size() * 2);
        }
    }
    for (const char *name : {"cilButton", "conButton"}) {
        QVERIFY(!button(name)->glyph().isNull());
        // For cilButton, 100 by 90 pixels require a copy of 200 by 180.
        QCOMPARE(button(name)->highDensityGlyph().size(), button(name)->glyph().size() * 2);
    }
}

VARLO_TEST_APP_MAIN(MainTest)

#include "main_test.moc"
