/*
 * Drives the application object and its windows in one process with synthetic keys, clicks and
 * events. The calculator runs modally, so the key press that opens it returns only once it has
 * closed. A test therefore arms a polling helper first, then triggers the action; the helper's
 * callback works inside the nested event loop and has to see to it that the dialog closes. What
 * the callbacks see goes into locals, which the test compares afterwards. The same executable,
 * started with an environment variable set, is also the child that is expected to crash.
 */
#include "app/Application.h"
#include "app/ErrorBox.h"
#include "regional/LocaleSeparators.h"

#include "calc/errors.h"
#include "calc/field_values.h"
#include "ui/Cilindric.h"
#include "ui/ErrorReport.h"
#include "ui/Main.h"
#include "ui/NumericEdit.h"

#include "tests/worked_examples.h"
#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QDialog>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#ifdef VARLO_HAVE_QT_PRIVATE
#include <QtGui/private/qguiapplication_p.h>
#endif

#include <sys/resource.h>

#include <functional>
#include <memory>

using varlo::Application;
using varlo::Separators;

// Lets a data table carry a Separators column: QTest stores and fetches each cell by its meta
// type.
Q_DECLARE_METATYPE(Separators)

namespace
{

// Empty when no widget has the focus, so a comparison with an expected name fails plainly instead
// of reading through a null pointer.
QString FocusName()
{
    const QWidget *focus = QApplication::focusWidget();
    return focus ? focus->objectName() : QString();
}

// topLevelWidgets() also lists hidden windows, hence the visibility test. The order is not
// defined, so whoever takes the first box relies on there being just one.
QList<QMessageBox *> VisibleBoxes()
{
    QList<QMessageBox *> boxes;
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (auto *box = qobject_cast<QMessageBox *>(window); box && box->isVisible()) {
            boxes << box;
        }
    }
    return boxes;
}

// Polls from the running event loop until `find` yields a widget, then hands it
// to `act`. Arm it before the action that brings the widget up.
template <typename Widget>
void WhenShown(std::function<Widget *()> find, std::function<void(Widget &)> act,
               int triesLeft = 400)
{
    // Each poll is a new 5 ms timer. With the default of 400 the last poll comes about two seconds
    // after the first, well before the watchdog's ten. When the tries run out, `act` is never
    // called and nothing is reported here; the caller's locals keep their initial values and its
    // comparisons fail. The functions are captured by value because the caller's copies are gone
    // when the timer fires.
    QTimer::singleShot(5, [find, act, triesLeft] {
        if (Widget *widget = find()) {
            act(*widget);
        } else if (triesLeft > 0) {
            WhenShown<Widget>(find, act, triesLeft - 1);
        }
    });
}

// Only the topmost modal widget is looked at: while a message box is in front of the calculator,
// the cast gives null and the polling goes on.
void WhenCalculator(std::function<void(varlo::TCilindricForm &)> act)
{
    WhenShown<varlo::TCilindricForm>(
        [] {
            auto *form = qobject_cast<varlo::TCilindricForm *>(QApplication::activeModalWidget());
            return form && form->isVisible() ? form : nullptr;
        },
        std::move(act));
}

// Unlike WhenCalculator(), this asks for visibility and not for modality, so a test can check the
// box's modality itself.
void WhenBox(std::function<void(QMessageBox &)> act)
{
    WhenShown<QMessageBox>(
        [] {
            const QList<QMessageBox *> boxes = VisibleBoxes();
            return boxes.isEmpty() ? nullptr : boxes.first();
        },
        std::move(act));
}

// The entries of a field's context menu, without accelerators and shortcuts.
QStringList menuTexts(QLineEdit *field)
{
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(2, 2),
                            field->mapToGlobal(QPoint(2, 2)));
    // The menu has to be still open when sendEvent() returns. QLineEdit shows its menu with
    // popup(), which does not wait, so the menu is then the active popup widget. Without a menu
    // the list stays empty.
    QCoreApplication::sendEvent(field, &event);
    QStringList texts;
    if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
        // An action text such as "&Undo\tCtrl+Z" becomes "Undo": the part before the tab is kept
        // and the accelerator mark removed.
        for (const QAction *action : menu->actions())
            texts << action->text().section(u'\t', 0, 0).remove(u'&');
        // A popup left open would go on taking mouse and keyboard input from the rest of the test.
        menu->close();
    }
    return texts;
}

void ClickOk(QMessageBox &box)
{
    QTest::mouseClick(box.button(QMessageBox::Ok), Qt::LeftButton);
}

// Never returns null: qFatal() ends the program with the missing name, so callers use the result
// unchecked.
varlo::NumericEdit *Field(QWidget &window, const char *name)
{
    auto *field = window.findChild<varlo::NumericEdit *>(QLatin1String(name));
    if (field == nullptr) {
        qFatal("no field %s", name);
    }
    return field;
}

// Moving the focus first gives the field left behind its focus-out event, as when a user tabs on.
// Selecting everything makes the typed text replace the old entry rather than extend it.
void Type(QWidget &window, const char *name, const QString &text)
{
    varlo::NumericEdit *field = Field(window, name);
    field->setFocus(Qt::TabFocusReason);
    field->selectAll();
    QTest::keyClicks(field, text);
}

// The click is delivered synchronously: slots connected directly to the button have run when this
// returns, so a result field can be read on the next line.
void ClickEquals(QWidget &window)
{
    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("calcButton")),
                      Qt::LeftButton);
}

// A field whose focus-out handler fails after the focus has left it.
class FailingOnFocusOut : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;

protected:
    // The base class finishes its own handling before the error is raised. The throw happens
    // inside CallReportingErrors(), so it tests the reporting of errors and not the event guard,
    // which main() has set to strict.
    void focusOutEvent(QFocusEvent *event) override
    {
        QLineEdit::focusOutEvent(event);
        varlo::CallReportingErrors([] { throw varlo::Error("Left the field"); });
    }
};

// An object whose event handler lets an error escape into Qt.
class Thrower : public QObject
{
public:
    // Throws for QEvent::User alone; other events keep QObject's handling, so the object behaves
    // normally until a test posts that one.
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::User) {
            throw varlo::Error("Escaped an event handler");
        }
        return QObject::event(event);
    }
};

} // namespace

// QTest runs the private slots in the order they are declared, with init() before and cleanup()
// after each test function, and for each row where there is a data table. The order matters here,
// because the tests share one application object and some of them change its state.
class ApplicationTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void namesTheProgram();
    void showsThePicturesOfTheIconFile();
    void errorBoxText_data();
    void errorBoxText();
    void separatorsOfLocale_data();
    void separatorsOfLocale();
    void rereadsSeparatorsWhenTheLocaleChanges();
    void showsOverflowAndKeepsTheCalculatorUsable();
    void showsEveryErrorInItsOwnBoxInOrder();
    void showsAFocusChangeErrorOnceTheFocusHasMoved();
    void lenientGuardReportsAnErrorThatEscapesAnEventHandler();
    void strictGuardStopsAtAnErrorThatEscapesAnEventHandler();
    void qtTextsFollowTheUsersLocaleAtStart();
    void qtTextsFollowTheLanguage();
    // Session end stops every event loop for good: it comes last.
    void agreeingToLogOffEndsNothing();
    // Ends the application object's session: keep it last.
    void sessionEndClosesCalculatorAndBoxWithoutAsking();

private:
    // The cast is unchecked; it holds because main() creates an Application before it runs the
    // tests.
    Application *app() const { return static_cast<Application *>(QCoreApplication::instance()); }
    void showMainForm();

    // Owned by the fixture and not by the test function, so that cleanup() destroys the window
    // also after a check has failed and returned early.
    std::unique_ptr<varlo::TMainForm> m_mainForm;
    QTimer m_watchdog;
};

void ApplicationTest::initTestCase()
{
    // With Qt's default, closing the last window would ask the application to quit, while later
    // tests still need it running.
    QApplication::setQuitOnLastWindowClosed(false);
    // A test that fails before it closes a dialog must not hang the run.
    m_watchdog.setSingleShot(true);
    // Ten seconds for one test function or data row, since init() starts the timer afresh each
    // time.
    m_watchdog.setInterval(10000);
    connect(&m_watchdog, &QTimer::timeout, this, [] {
        // Rejecting a dialog ends its nested event loop, so the blocked call returns and the test
        // goes on to its comparisons. Message boxes are dialogs too and are closed in the same
        // way.
        const QList<QWidget *> windows = QApplication::topLevelWidgets();
        for (QWidget *window : windows) {
            if (auto *dialog = qobject_cast<QDialog *>(window); dialog && dialog->isVisible()) {
                dialog->reject();
            }
        }
    });
}

void ApplicationTest::init()
{
    m_watchdog.start();
}

void ApplicationTest::cleanup()
{
    // Stopped before the form is destroyed, so that a late timeout cannot fall into the next test.
    m_watchdog.stop();
    m_mainForm.reset();
}

void ApplicationTest::showMainForm()
{
    m_mainForm = std::make_unique<varlo::TMainForm>();
    m_mainForm->show();
    m_mainForm->activateWindow();
    // Qt reports no focus widget while none of the program's windows is active, so tests that
    // compare FocusName() need the activation first.
    QVERIFY(QTest::qWaitForWindowActive(m_mainForm.get()));
}

void ApplicationTest::namesTheProgram()
{
    QCOMPARE(QApplication::applicationName(), QStringLiteral("Varlo Calculator"));
    QCOMPARE(QApplication::applicationDisplayName(), QStringLiteral("Varlo Calculator"));
    QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("org.example.VarloCalculator"));
    const QList<QSize> sizes = QApplication::windowIcon().availableSizes();
    QVERIFY(sizes.contains(QSize(32, 32)));
    QVERIFY(sizes.contains(QSize(48, 48)));
}

void ApplicationTest::showsThePicturesOfTheIconFile()
{
    // The window icon comes from the PNG pictures; a desktop shows the same
    // pixels as the icon file's own best entries of each size would give.
    const QIcon file(QStringLiteral(":/assets/varlo.ico"));
    for (const int size : {32, 48}) {
        // Images compare equal only in like formats, so both sides are converted to one format
        // before the pixels are compared.
        const QImage shown = QApplication::windowIcon().pixmap(size).toImage().convertToFormat(
            QImage::Format_ARGB32_Premultiplied);
        // QIcon does not enlarge a picture: with none of the full size it gives a smaller one,
        // which this check catches.
        QCOMPARE(shown.size(), QSize(size, size));
        QCOMPARE(shown,
                 file.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
}

// The rows lie on both sides of a border in the character codes. Messages ending in codes 32
// (space) to 46 (period) stay as they are; from 47 (slash) upwards a period is added. That is why
// "Stop!" is unchanged while "Why?" becomes "Why?.". An empty message stays empty.
void ApplicationTest::errorBoxText_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("text");

    QTest::newRow("overflow") << "Floating point overflow"
                              << "Floating point overflow.";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("ends with period") << "Done."
                                      << "Done.";
    QTest::newRow("ends with space") << "Trailing "
                                     << "Trailing ";
    QTest::newRow("ends with !") << "Stop!"
                                 << "Stop!";
    QTest::newRow("ends with )") << "(note)"
                                 << "(note)";
    QTest::newRow("ends with ,") << "1,"
                                 << "1,";
    QTest::newRow("ends with -") << "a-"
                                 << "a-";
    QTest::newRow("ends with / (just after .)") << "a/b/"
                                                << "a/b/.";
    QTest::newRow("ends with digit") << "Code 0"
                                     << "Code 0.";
    QTest::newRow("ends with ?") << "Why?"
                                 << "Why?.";
    // The escapes are the UTF-8 bytes of a single letter, so this row covers a last character with
    // a code above 127.
    QTest::newRow("ends beyond ASCII")
        << QString::fromUtf8("Durchmesser \xc3\xa4") << QString::fromUtf8("Durchmesser \xc3\xa4.");
}

void ApplicationTest::errorBoxText()
{
    QFETCH(QString, message);
    QFETCH(QString, text);
    QCOMPARE(varlo::ErrorBoxText(message), text);
}

void ApplicationTest::separatorsOfLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<Separators>("separators");

    // In each row the decimal point comes first and the thousands separator second, the same order
    // as the two comparisons in the test.
    QTest::newRow("C") << "C" << Separators{u'.', u','};
    QTest::newRow("en_US") << "en_US" << Separators{u'.', u','};
    QTest::newRow("de_DE") << "de_DE" << Separators{u',', u'.'};
    QTest::newRow("it_IT") << "it_IT" << Separators{u',', u'.'};
    // Swiss German groups with a right single quotation mark.
    QTest::newRow("de_CH") << "de_CH" << Separators{u'.', u'\u2019'};
}

void ApplicationTest::separatorsOfLocale()
{
    QFETCH(QString, locale);
    QFETCH(Separators, separators);
    const Separators read = varlo::SeparatorsOf(QLocale(locale));
    // The members are compared one by one, so that a failure tells which of the two separators is
    // wrong.
    QCOMPARE(read.decimal, separators.decimal);
    QCOMPARE(read.thousands, separators.thousands);
}

void ApplicationTest::rereadsSeparatorsWhenTheLocaleChanges()
{
    const Separators system = varlo::SeparatorsOf(QLocale::system());
    // The starting value must differ from the system's, or the last check would pass even if the
    // event did nothing. A system that uses '.' as decimal point therefore gets ',' and '.' here.
    const Separators other = system.decimal == u'.' ? Separators{u',', u'.'} : Separators{};
    varlo::SetCurrentSeparators(other);
    QEvent change(QEvent::LocaleChange);
    // sendEvent() returns after the event has been handled, so the new separators can be checked
    // without running an event loop.
    QCoreApplication::sendEvent(app(), &change);
    QVERIFY(varlo::CurrentSeparators() == system);
}

// Calculates the worked example, provokes an overflow, dismisses its box and calculates the
// example again. All of this happens in nested callbacks while the key press near the end is still
// waiting for the calculator to close.
void ApplicationTest::showsOverflowAndKeepsTheCalculatorUsable()
{
    using Example = varlo::CylindricalWorkedExample;
    const auto example = [](std::size_t field) {
        return QString::fromUtf16(Example::texts[field].data(),
                                  qsizetype(Example::texts[field].size()));
    };
    const QString shown =
        QString::fromUtf16(Example::shown.data(), qsizetype(Example::shown.size()));
    showMainForm();
    // The defaults are values the checks below reject, so a callback that never ran shows up as a
    // failure and not as a pass.
    struct Seen {
        QString resultBefore, caption, text, resultAfter, focusAfter, resultAgain;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        int buttonCount = 0;
        bool okButton = false;
        bool boxBlocksCalculator = false;
        bool calculatorOpenAfter = false;
    } seen;

    // Capturing by reference works because the locals of this function outlive the modal
    // calculator, in whose event loop the callback runs.
    WhenCalculator([&](varlo::TCilindricForm &calculator) {
        Type(calculator, "packEdit", example(0));
        Type(calculator, "dyeEdit", example(1));
        Type(calculator, "travEdit", example(2));
        Type(calculator, "yarnEdit", example(3));
        ClickEquals(calculator);
        seen.resultBefore = Field(calculator, "densEdit")->text();

        // Armed before the overflowing entry is typed, so the poll is already waiting when the box
        // comes up.
        WhenBox([&](QMessageBox &box) {
            seen.caption = box.windowTitle();
            seen.text = box.text();
            seen.icon = box.icon();
            seen.buttonCount = static_cast<int>(box.buttons().size());
            seen.okButton = box.button(QMessageBox::Ok) != nullptr;
            seen.boxBlocksCalculator = QGuiApplication::modalWindow() == box.windowHandle() &&
                                       box.windowModality() == Qt::ApplicationModal;
            // Queued before the click on OK but run after it, once control is back in an event
            // loop. The state of the calculator is thus read with the box dismissed.
            QTimer::singleShot(0, [&] {
                // The desktop hands the activation back asynchronously.
                (void)QTest::qWaitFor([] { return FocusName() == QStringLiteral("calcButton"); });
                seen.calculatorOpenAfter = calculator.isVisible();
                seen.resultAfter = Field(calculator, "densEdit")->text();
                // The result of the wait above is dropped on purpose: the name is recorded either
                // way, and the comparison at the end reports a wrong one.
                seen.focusAfter = FocusName();
                // Only these two fields were overwritten for the overflow; dyeEdit and yarnEdit
                // still hold the example's entries.
                Type(calculator, "packEdit", example(0));
                Type(calculator, "travEdit", example(2));
                ClickEquals(calculator);
                seen.resultAgain = Field(calculator, "densEdit")->text();
                // Ends the calculator's modal loop and so lets the key press below return.
                calculator.close();
            });
            ClickOk(box);
        });
        // The net volume of a package 10^13 mm wide and long overflows.
        Type(calculator, "packEdit", QStringLiteral("10000000000000"));
        Type(calculator, "travEdit", QStringLiteral("10000000000000"));
        ClickEquals(calculator);
    });
    // Blocks until the calculator is closed. The callbacks armed above run during this call, so
    // everything in `seen` is final when it returns.
    QTest::keyClick(m_mainForm->findChild<QWidget *>(QStringLiteral("cilButton")), Qt::Key_Return);

    QCOMPARE(seen.resultBefore, shown);
    QCOMPARE(seen.caption, QStringLiteral("Varlo Calculator"));
    QCOMPARE(seen.text, QStringLiteral("Floating point overflow."));
    QCOMPARE(seen.icon, QMessageBox::Critical);
    QCOMPARE(seen.buttonCount, 1);
    QVERIFY(seen.okButton);
    QVERIFY(seen.boxBlocksCalculator);
    QVERIFY(seen.calculatorOpenAfter);
    // A failed calculation leaves the earlier result in the field; it is neither cleared nor
    // replaced.
    QCOMPARE(seen.resultAfter, shown);
    QCOMPARE(seen.focusAfter, QStringLiteral("calcButton"));
    QCOMPARE(seen.resultAgain, shown);
    // The focus returns to the main form only after the window system has activated it again,
    // hence the retrying comparison.
    QTRY_COMPARE(FocusName(), QStringLiteral("cilButton"));
}

void ApplicationTest::showsEveryErrorInItsOwnBoxInOrder()
{
    showMainForm();
    app()->reportError(std::make_exception_ptr(varlo::Error("First")));
    app()->reportError(std::make_exception_ptr(varlo::Error("Second.")));
    // No event loop has run since the two reports, so this shows that reportError() returns
    // without opening a box.
    QVERIFY(VisibleBoxes().isEmpty());

    QStringList texts;
    qsizetype mostAtOnce = 0;
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        const QList<QMessageBox *> boxes = VisibleBoxes();
        // Records the largest number of boxes seen in any poll. Two boxes open together would
        // raise it to 2 and fail the check below.
        mostAtOnce = std::max(mostAtOnce, boxes.size());
        if (boxes.size() == 1) {
            texts << boxes.first()->text();
            // The click hides the box at once, so the next poll does not count the same box again
            // and `texts` gets one entry for each box.
            ClickOk(*boxes.first());
        }
    });
    poll.start(5);
    QTRY_COMPARE(texts.size(), 2);
    poll.stop();

    // "First" gains its period from the box text, while "Second." already has one and is not given
    // another.
    QCOMPARE(texts, QStringList({QStringLiteral("First."), QStringLiteral("Second.")}));
    QCOMPARE(mostAtOnce, 1);
    QTRY_VERIFY(QApplication::activeWindow() == m_mainForm.get());
    QCOMPARE(FocusName(), QStringLiteral("cilButton"));
}

void ApplicationTest::showsAFocusChangeErrorOnceTheFocusHasMoved()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *first = new FailingOnFocusOut(&window);
    first->setObjectName(QStringLiteral("first"));
    auto *second = new QLineEdit(&window);
    second->setObjectName(QStringLiteral("second"));
    layout->addWidget(first);
    layout->addWidget(second);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The field must really hold the focus, or the Tab key below would cause no focus-out event
    // and no error.
    first->setFocus(Qt::TabFocusReason);

    QTest::keyClick(first, Qt::Key_Tab);
    // The error waits until the focus change is complete.
    QCOMPARE(FocusName(), QStringLiteral("second"));
    QVERIFY(VisibleBoxes().isEmpty());

    QString text;
    // Arming the poll only now loses nothing: no event loop has run since the key press, and the
    // box appears only from one.
    WhenBox([&](QMessageBox &box) {
        text = box.text();
        ClickOk(box);
    });
    QTRY_COMPARE(text, QStringLiteral("Left the field."));
    QTRY_COMPARE(FocusName(), QStringLiteral("second"));
}

// Where the guard is lenient (release builds), an escaped error still reaches
// the user as any other.
void ApplicationTest::lenientGuardReportsAnErrorThatEscapesAnEventHandler()
{
    varlo::SetStrictEventGuard(false);
    // Restores strictness on every way out, also when a check fails and returns early, because the
    // later tests count on it.
    const auto strictAgain = qScopeGuard([] { varlo::SetStrictEventGuard(true); });
    showMainForm();
    Thrower thrower;
    QString text;
    WhenBox([&](QMessageBox &box) {
        text = box.text();
        ClickOk(box);
    });
    // Posted events belong to Qt, which deletes them, so the event has to come from the heap. It
    // is delivered while QTRY_COMPARE runs the event loop, after the poll for the box has been
    // armed.
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    QTRY_COMPARE(text, QStringLiteral("Escaped an event handler."));
}

// Strictly (debug builds, the test suites), the escape is a fault and stops the
// program naming the event and the receiver. Run in a child: it does not return.
void ApplicationTest::strictGuardStopsAtAnErrorThatEscapesAnEventHandler()
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // main() looks for this variable and then posts the event to a Thrower instead of running the
    // suite; without it the child would run all the tests again.
    environment.insert(QStringLiteral("VARLO_TEST_ESCAPING_CHILD"), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    // This wait may outlast the watchdog's ten seconds: it blocks without running the event loop,
    // so the watchdog cannot fire meanwhile.
    QVERIFY(child.waitForFinished(30000));
    const QString output = QString::fromUtf8(child.readAllStandardError());
    // CrashExit means that a signal ended the child. An ordinary exit, even with a failure code,
    // does not satisfy this.
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    // 1000 is the value of QEvent::User; the receiver's name checked next is the object name
    // main() gives the Thrower.
    QVERIFY2(output.contains(QStringLiteral("event User (1000)")), qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("\"thrower\"")), qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("Escaped an event handler")), qPrintable(output));
}

// The start reads the user's locale from the environment, as the desktop sets
// it: the test runs once in C.UTF-8 and once in de_DE.UTF-8
// (VARLO_EXPECTED_QT_LANGUAGE=de), and the program's own texts stay as they are.
void ApplicationTest::qtTextsFollowTheUsersLocaleAtStart()
{
    // Without the variable the English texts are expected, so a plain run of the suite has to
    // start in a locale without a translation.
    const bool german = qgetenv("VARLO_EXPECTED_QT_LANGUAGE") == "de";
    showMainForm();
    QCOMPARE(m_mainForm->windowTitle(), QStringLiteral("Varlo Package Density Calculator"));
    varlo::NumericEdit field;
    field.show();
    QVERIFY(QTest::qWaitForWindowExposed(&field));
    const QStringList texts = menuTexts(&field);
    const QStringList expected = german ? QStringList{"Rückgängig", "Einfügen", "Alles auswählen"}
                                        : QStringList{"Undo", "Paste", "Select All"};
    for (const QString &text : expected)
        QVERIFY2(texts.contains(text), qPrintable(texts.join(u',')));
}

// Qt's own texts follow the user's language; the program's own texts do not.
void ApplicationTest::qtTextsFollowTheLanguage()
{
    // The default locale is set before the event is sent, so whatever handles the event already
    // finds the new one.
    const auto changeLocale = [this](const QLocale &locale) {
        QLocale::setDefault(locale);
        QEvent change(QEvent::LocaleChange);
        QCoreApplication::sendEvent(app(), &change);
    };
    // Runs also after a failed check. It leaves the C locale as default whatever the program
    // started with, so a test that depends on the locale at start has to be declared before this
    // one.
    const auto restore = qScopeGuard([&] { changeLocale(QLocale::c()); });

    showMainForm();
    const QString caption = m_mainForm->windowTitle();
    varlo::NumericEdit field;
    field.show();
    QVERIFY(QTest::qWaitForWindowExposed(&field));

    changeLocale(QLocale(QLocale::German, QLocale::Germany));
    const QStringList german = menuTexts(&field);
    QVERIFY2(german.contains(QStringLiteral("Rückgängig")), qPrintable(german.join(u',')));
    QVERIFY2(german.contains(QStringLiteral("Einfügen")), qPrintable(german.join(u',')));
    QCOMPARE(m_mainForm->windowTitle(), caption);

    changeLocale(QLocale::c());
    const QStringList english = menuTexts(&field);
    QVERIFY2(english.contains(QStringLiteral("Undo")), qPrintable(english.join(u',')));
    QVERIFY2(english.contains(QStringLiteral("Paste")), qPrintable(english.join(u',')));
}

void ApplicationTest::sessionEndClosesCalculatorAndBoxWithoutAsking()
{
    showMainForm();
    // QPointer turns null when its object is destroyed, so the checks below can tell a destroyed
    // dialog from a hidden one.
    QPointer<varlo::TCilindricForm> calculator;
    QPointer<QMessageBox> box;
    bool sawBox = false;
    WhenCalculator([&](varlo::TCilindricForm &open) {
        calculator = &open;
        WhenBox([&](QMessageBox &shown) {
            box = &shown;
            sawBox = true;
            // What the session manager sends when the session really ends.
            QEvent quit(QEvent::Quit);
            // Sent while the box's and the calculator's loops are both running. Nothing else in
            // this test closes either of them, so the key press below returns only if the Quit
            // event ends both.
            QCoreApplication::sendEvent(app(), &quit);
        });
        app()->reportError(std::make_exception_ptr(varlo::Error("First")));
        app()->reportError(std::make_exception_ptr(varlo::Error("Never shown")));
    });
    QTest::keyClick(m_mainForm->findChild<QWidget *>(QStringLiteral("cilButton")), Qt::Key_Return);

    // The click handler came back and destroyed the calculator; the box is gone
    // and the second error was dropped, not shown.
    QVERIFY(sawBox);
    QVERIFY(calculator.isNull());
    QVERIFY(box.isNull());
    QVERIFY(VisibleBoxes().isEmpty());
    // Makes sure that no dialog stays behind as a hidden child of the main form.
    QVERIFY(m_mainForm->findChildren<QDialog *>().isEmpty());
}

// The session manager asks for agreement before a log-off, and also when it only
// saves the session or when another program may still cancel the log-off: the
// program agrees and goes on with the calculator and the box as they were.
void ApplicationTest::agreeingToLogOffEndsNothing()
{
#ifndef VARLO_HAVE_QT_PRIVATE
    QSKIP("needs Qt's private headers (qt6-base-private-dev) to reach the session manager's path");
#else
    showMainForm();
    QPointer<varlo::TCilindricForm> calculator;
    bool boxStayed = false;
    bool calculatorStayed = false;
    WhenCalculator([&](varlo::TCilindricForm &open) {
        calculator = &open;
        WhenBox([&](QMessageBox &box) {
            // Qt's own path from the session manager's request to the signal.
            QGuiApplicationPrivate::instance()->commitData();
            // Whatever the request set going, posted or queued, has run by now.
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            // Read before the click on OK: the box must have outlived the request by itself.
            boxStayed = box.isVisible();
            calculatorStayed = calculator && calculator->isVisible();
            ClickOk(box);
            // The delay lets the box go first. With the calculator as context object, the call is
            // dropped if the calculator is destroyed before the timer fires.
            QTimer::singleShot(50, calculator.data(), &QWidget::close);
        });
        app()->reportError(std::make_exception_ptr(varlo::Error("Still here")));
    });
    QTest::keyClick(m_mainForm->findChild<QWidget *>(QStringLiteral("cilButton")), Qt::Key_Return);

    QVERIFY(boxStayed);
    QVERIFY(calculatorStayed);
    // The request left the calculator open, so only the close() queued above can have ended it by
    // now.
    QVERIFY(calculator.isNull());
    QVERIFY(m_mainForm->isVisible());
#endif
}

int main(int argc, char *argv[])
{
    Application app(argc, argv);
    // The suite runs as a debug build does: an escaped error stops it.
    varlo::SetStrictEventGuard(true);
    // This check comes after the strict setting, which the child needs in order to stop at the
    // escaping error.
    if (qEnvironmentVariableIsSet("VARLO_TEST_ESCAPING_CHILD")) {
        // The child is meant to crash, so the core file size is limited to zero and the crash
        // leaves no file behind.
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        Thrower thrower;
        thrower.setObjectName(QStringLiteral("thrower"));
        QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
        // The posted event is delivered in here. The child returns normally only if the guard let
        // the error pass, which the parent then sees as a wrong exit status.
        return app.exec();
    }
    ApplicationTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "application_test.moc"
