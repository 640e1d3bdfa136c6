/*
 * Drives numeric text boxes through Qt key, mouse, input-method, clipboard and focus events and
 * compares text, caret and selection with the expected state. init() builds a fresh window for a
 * test or data row, ApplyState puts a field into its start state, the test sends events, and
 * StateOf reads the result back in the same notation. Separators, clipboard and the application's
 * error list are shared between tests, so init() resets them. A test that expects an error must
 * compare and clear the list itself, because cleanup() fails on whatever is left in it. Many
 * tables are written for one separator setting and translated by InSetting, so that the same rows
 * run with point and comma swapped.
 */
#include "ui/NumericEdit.h"

#include "calc/errors.h"
#include "calc/field_values.h"
#include "tests/ui/test_app.h"
#include "ui/ClipboardReader.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QProcess>
#include <QProxyStyle>
#include <QStandardPaths>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

#include <signal.h>

using varlo::NumericEdit;
using varlo::Separators;
using varlo::testing::TestApp;

namespace
{

// Field states are written as text with markers: "|" is the caret, "[" and "]"
// enclose the selection ("12.|3", "[12.3]", "1[2].3").
void ApplyState(QLineEdit *field, const QString &marked)
{
    QString text = marked;
    text.remove(u'|').remove(u'[').remove(u']');
    // Called through QLineEdit, setText does not go through the typing rules, so a table can start
    // from text that could not be typed. It also drops the undo history, which lets the undo rows
    // begin with nothing to undo.
    field->setText(text);
    // The index of "[" is already the selection start, since no marker stands in front of it. "]"
    // is shifted by that one marker: "1[2].3" gives open 1, close 3 and therefore length 1.
    if (const qsizetype open = marked.indexOf(u'['); open >= 0) {
        const qsizetype close = marked.indexOf(u']');
        // A positive length leaves the caret at the end of the selection.
        field->setSelection(static_cast<int>(open), static_cast<int>(close - open - 1));
    } else {
        field->setCursorPosition(static_cast<int>(marked.indexOf(u'|')));
    }
}

// The reverse of ApplyState. It does not show at which end of a selection the caret stands, so
// selecting by Shift+Home and selecting all read the same.
QString StateOf(const QLineEdit *field)
{
    QString marked = field->text();
    if (field->hasSelectedText()) {
        // The end marker goes in first; inserting "[" first would shift the end position by one.
        // For "12.3" with 1 to 2 selected the steps are "12].3" and then "1[2].3".
        marked.insert(field->selectionEnd(), u']');
        marked.insert(field->selectionStart(), u'[');
    } else {
        marked.insert(field->cursorPosition(), u'|');
    }
    return marked;
}

// Separator settings are written as two characters, decimal then thousands.
Separators SeparatorsOf(const QString &setting)
{
    // The setting must hold at least two characters. ",." means decimal comma and thousands point.
    return Separators{setting.at(0).unicode(), setting.at(1).unicode()};
}

// Tables are written with a point as decimal and a comma as thousands
// separator; this writes the same text for another setting.
QString InSetting(QString text, const QString &setting)
{
    // Both separators are exchanged in a single pass, so a character just written is not looked at
    // again. "1,234.5" becomes "1.234,5" for the setting ",."; replacing one separator after the
    // other in the whole text would merge the two.
    for (QChar &c : text) {
        if (c == u'.')
            c = setting.at(0);
        else if (c == u',')
            c = setting.at(1);
    }
    return text;
}

const QStringList BothSettings{QStringLiteral(".,"), QStringLiteral(",.")};

// The leftmost point of the field that the text box maps to the caret position
// `boundary`.
QPoint PointAtBoundary(QLineEdit *field, int boundary)
{
    // Probing pixel by pixel needs no knowledge of font, margins or style. A text box maps a point
    // to the nearest caret position, so the point found for a boundary inside the text lies in
    // front of it, within the preceding character.
    const int y = field->height() / 2;
    for (int x = 0; x < field->width(); ++x) {
        if (field->cursorPositionAt(QPoint(x, y)) == boundary)
            return QPoint(x, y);
    }
    return QPoint(field->width() - 1, y);
}

QString OverflowingText()
{
    // A 1 with 309 zeros is 10^309, above the largest double of about 1.8 * 10^308. It consists of
    // digits alone, so it is refused for its size and not for its characters.
    return QStringLiteral("1") + QString(309, u'0');
}

// A window that records the keys its fields hand on to it.
class KeyRecordingWindow : public QWidget
{
public:
    // The fields are created by the member initialisers before this body runs, and they belong to
    // the window as their parent.
    KeyRecordingWindow()
    {
        auto *layout = new QVBoxLayout(this);
        for (NumericEdit *edit : {field, next, result})
            layout->addWidget(edit);
        result->setReadOnly(true);
        setWindowTitle(QStringLiteral("fields"));
    }

    // Qt's default tab order is the order of creation, here the order of declaration. Tests rely
    // on Tab leading from `field` to `next` and Backtab leading back, so these members must not be
    // reordered.
    NumericEdit *field = new NumericEdit(this);
    NumericEdit *next = new NumericEdit(this);
    NumericEdit *result = new NumericEdit(this);
    QList<QPair<QEvent::Type, int>> keysReceived;

protected:
    // Qt passes a key event on to the parent when the focused widget leaves it unaccepted, so an
    // entry here means that a field did not keep the key. The base class is not called, which
    // leaves the event accepted and ends its way here.
    void keyPressEvent(QKeyEvent *event) override
    {
        keysReceived.append({event->type(), event->key()});
    }
    void keyReleaseEvent(QKeyEvent *event) override
    {
        keysReceived.append({event->type(), event->key()});
    }
};

// Records the reasons of the focus changes a widget goes through.
class FocusRecorder : public QObject
{
public:
    explicit FocusRecorder(QWidget *watched) { watched->installEventFilter(this); }
    // Gains and losses of focus share this list in the order they happen, so a popup that opens
    // and closes again adds two entries.
    QList<Qt::FocusReason> reasons;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
            reasons.append(static_cast<QFocusEvent *>(event)->reason());
        // The event goes on to the watched widget, which therefore reacts to focus changes as it
        // would without the recorder.
        return false;
    }
};

// A style that greys out read-only boxes, as some desktop styles do.
class GreyingReadOnlyStyle : public QProxyStyle
{
public:
    // QProxyStyle takes ownership of the base style passed to it.
    GreyingReadOnlyStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        // The decision rests on the state flag in the style option, not on the widget. A field
        // that draws its panel with State_ReadOnly set gets the window colour here and then
        // differs from an input field in the image comparison.
        if (element == PE_PanelLineEdit && option->state.testFlag(State_ReadOnly)) {
            painter->fillRect(option->rect, option->palette.window());
            return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
};

enum class PastePath { CtrlV, ShiftInsert, ContextMenu, MiddleClick };

// Works only if the field's handler returns with the menu still open. A handler that ran the menu
// in its own event loop would keep sendEvent from returning. The result is null when no menu came
// up.
QMenu *OpenContextMenu(QLineEdit *field)
{
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(2, 2),
                            field->mapToGlobal(QPoint(2, 2)));
    QCoreApplication::sendEvent(field, &event);
    return qobject_cast<QMenu *>(QApplication::activePopupWidget());
}

QAction *MenuAction(const QMenu *menu, const QString &name)
{
    for (QAction *action : menu->actions()) {
        // Entry texts can carry a mnemonic and a shortcut, as in "&Paste\tCtrl+V", so the "&" is
        // removed and only the beginning is compared. text() returns a copy, which leaves the
        // action itself unchanged.
        if (action->text().remove(u'&').startsWith(name))
            return action;
    }
    return nullptr;
}

// Runs a menu entry the way a click does: the menu closes, then the action runs.
bool ChooseFromContextMenu(QLineEdit *field, const QString &name)
{
    // False stands for three cases: no menu, no such entry, or a disabled entry. Tests use it to
    // state that a read-only field does not offer a command.
    QMenu *menu = OpenContextMenu(field);
    if (!menu)
        return false;
    QAction *action = MenuAction(menu, name);
    // The action is looked up before closing. A menu that deletes itself on close, as QLineEdit's
    // own does, is deleted later by the event loop, so the pointer stays usable as long as no
    // events are processed before trigger().
    menu->close();
    // Triggering a disabled action would silently do nothing, so that case is told to the caller
    // instead.
    if (!action || !action->isEnabled())
        return false;
    action->trigger();
    return true;
}

// Pastes into `field` by `path` from what the clipboard (or, for the middle
// click, the primary selection) holds now.
void PasteBy(NumericEdit *field, PastePath path)
{
    // Neither the clipboard nor the start state is set here; the caller prepares both.
    switch (path) {
    case PastePath::CtrlV:
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        break;
    case PastePath::ShiftInsert:
        QTest::keyClick(field, Qt::Key_Insert, Qt::ShiftModifier);
        break;
    case PastePath::ContextMenu:
        // A failed QVERIFY returns from this helper only. The test is marked as failed, but the
        // caller runs on to its next check.
        QVERIFY(ChooseFromContextMenu(field, QStringLiteral("Paste")));
        break;
    case PastePath::MiddleClick:
        // The press puts the caret at position 0 before anything is pasted.
        QTest::mouseClick(field, Qt::MiddleButton, {}, PointAtBoundary(field, 0));
        break;
    }
}

QClipboard::Mode ModeOf(PastePath path)
{
    return path == PastePath::MiddleClick ? QClipboard::Selection : QClipboard::Clipboard;
}

// Another program that copied `text`: xclip owning the clipboard or the primary
// selection, which the test can freeze as a hung program would be.
class ForeignClipboardOwner
{
public:
    ForeignClipboardOwner(QClipboard::Mode mode, const QByteArray &text)
    {
        const QString selection = mode == QClipboard::Selection ? "primary" : "clipboard";
        // With -quiet xclip stays in the foreground. It would otherwise fork into the background,
        // and the process id known to QProcess would no longer be that of the program holding the
        // selection.
        m_xclip.start(QStringLiteral("xclip"), {"-quiet", "-selection", selection, "-i"});
        m_xclip.write(text);
        // xclip reads its input to the end before it offers the text, so the channel has to be
        // closed. The constructor does not wait for that; a test must wait until the text has
        // arrived before it freezes the owner.
        m_xclip.closeWriteChannel();
    }
    ~ForeignClipboardOwner()
    {
        // The destructor also runs when a check fails while the owner is frozen, so a stopped
        // xclip does not outlive the test.
        resume();
        m_xclip.kill();
        m_xclip.waitForFinished();
    }
    ForeignClipboardOwner(const ForeignClipboardOwner &) = delete;
    ForeignClipboardOwner &operator=(const ForeignClipboardOwner &) = delete;

#ifdef Q_OS_UNIX // the tests that freeze the owner run on X11 only
    // A stopped process keeps owning the selection but answers no request, which is how a hung
    // program looks to others. Killing it would give up the selection and test something else.
    void freeze()
    {
        ::kill(static_cast<pid_t>(m_xclip.processId()), SIGSTOP);
    }
    void resume()
    {
        ::kill(static_cast<pid_t>(m_xclip.processId()), SIGCONT);
    }
#else
    // Empty, so that the callers compile on platforms without these signals.
    void freeze()
    {
    }
    void resume()
    {
    }
#endif

private:
    QProcess m_xclip;
};

} // namespace

// Lets a test table hold a PastePath column. The macro has to stand at global scope, outside the
// unnamed namespace. The other enums used in tables are passed as int and cast back.
Q_DECLARE_METATYPE(PastePath)

class NumericEditTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() before and cleanup() after each test function, and again for each row
    // of a table, so rows do not inherit a field's state from one another. A slot ending in _data
    // fills the table of the test with the same name.
    void init();
    void cleanup();

    void typing_data();
    void typing();
    void editingKeys_data();
    void editingKeys();
    void inputMethodCommitsTypeEachCharacter_data();
    void inputMethodCommitsTypeEachCharacter();
    void localesOwnDecimalSymbolTypesTheSeparator_data();
    void localesOwnDecimalSymbolTypesTheSeparator();

    void focusLossRewrites_data();
    void focusLossRewrites();
    void focusLossOverflowKeepsTextAndReports();
    void focusEntrySelectsAndEscRestores_data();
    void focusEntrySelectsAndEscRestores();
    void enterAndEscAreHandedOn_data();
    void enterAndEscAreHandedOn();
    void contextMenuIsNoFocusLoss();

    void paste_data();
    void paste();
    void everyPastePathFollowsTheRule_data();
    void everyPastePathFollowsTheRule();
    void frozenClipboardOwnerStopsThePasteInTime_data();
    void frozenClipboardOwnerStopsThePasteInTime();
    void largeClipboardTextStillPastes();
    void dropsAreRefused();
    void copyAndCut_data();
    void copyAndCut();

    void readOnlyFieldIsEnteredAndCopied();
    void readOnlyFieldIgnoresTheUser_data();
    void readOnlyFieldIgnoresTheUser();
    void readOnlyFieldPaintsLikeAnInputField_data();
    void readOnlyFieldPaintsLikeAnInputField();

    void pressInsideSelection_data();
    void pressInsideSelection();

    void programReadsAndWrites_data();
    void programReadsAndWrites();
    void readingBeyondTheDoubleRangeThrows();
    void precisionIsAProperty();

private:
    void useSeparators(const QString &setting);
    void focusByTab(NumericEdit *target);

    // Replaced for each row, so a pointer to one of its fields is valid only until cleanup().
    std::unique_ptr<KeyRecordingWindow> m_window;
};

void NumericEditTest::init()
{
    // Tests that do not choose separators write their tables for these defaults, which have the
    // point as decimal separator.
    varlo::SetCurrentSeparators(Separators{});
    // The row "read-only menu Cut" expects an empty clipboard. Without this it would find the
    // "2.3" copied by the row before it.
    QGuiApplication::clipboard()->clear();
    TestApp::instance()->clearErrors();
    m_window = std::make_unique<KeyRecordingWindow>();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QApplication::setActiveWindow(m_window.get());
    // The middle-click rows also run on an X server without a window manager,
    // where no window becomes active; every other test runs on offscreen.
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        return;
    // A widget has the focus only while its window is active, so hasFocus() below would fail
    // without this wait.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    m_window->field->setFocus(Qt::OtherFocusReason);
    QVERIFY(m_window->field->hasFocus());
}

void NumericEditTest::cleanup()
{
    // The window goes first, so that an error reported while its fields are being destroyed is
    // still in the list when it is compared below.
    m_window.reset();
    varlo::SetCurrentSeparators(Separators{});
    QCOMPARE(TestApp::instance()->errorMessages(), QStringList());
}

// Called after init(), when the fields already exist, so they have to look up the separators when
// they use them and not when they are created.
void NumericEditTest::useSeparators(const QString &setting)
{
    varlo::SetCurrentSeparators(SeparatorsOf(setting));
}

// Enters the field by a real Tab key, so that it sees the focus reason of a user tabbing in. The
// setFocus calls elsewhere pass OtherFocusReason.
void NumericEditTest::focusByTab(NumericEdit *target)
{
    QWidget *before = target->previousInFocusChain();
    // The focus chain is a ring that also contains the window, which takes no focus by Tab. For
    // `field` the loop steps over the window and arrives at `result`, the last field.
    while (!(before->focusPolicy() & Qt::TabFocus))
        before = before->previousInFocusChain();
    before->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(before, Qt::Key_Tab);
    QVERIFY(target->hasFocus());
    // Drops whatever the Tab handed to the window, so that the list holds just the keys sent
    // afterwards.
    m_window->keysReceived.clear();
}

// ---- Typing -----------------------------------------------------------------

void NumericEditTest::typing_data()
{
    QTest::addColumn<QString>("separators");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");

    const auto row = [](const char *name, const QString &start, const QString &typed,
                        const QString &expected) {
        // Adds the row once for each setting and puts the setting into the row name, which tells a
        // failure with a decimal comma from one with a decimal point.
        for (const QString &setting : BothSettings) {
            QTest::addRow("%s (%s)", name, qPrintable(setting))
                << setting << InSetting(start, setting) << InSetting(typed, setting)
                << InSetting(expected, setting);
        }
    };
    // The 4 is dropped, since the caret stands at the end and one decimal is already there.
    row("one decimal only", "|", "12.34", "12.3|");
    // The leading zero belongs to empty text only. A point typed over the selected "[12.3]" leaves
    // ".", because the field was not empty when the key came.
    row("decimal point starts 0.", "|", ".", "0.|");
    row("decimal after 0.", "|", ".5", "0.5|");
    // In front of the last decimal a digit overwrites, so 7 turns "12.3" into "12.7" and not into
    // "12.73".
    row("digit replaces the last decimal", "12.|3", "7", "12.7|");
    row("digit dropped at the end", "12.3|", "7", "12.3|");
    // The point that is already there counts as typed: the text stays and the caret jumps behind
    // it. The same happens with a selection that does not contain the point, whose digits are
    // kept.
    row("second point moves behind the first", "|12.3", ".", "12.|3");
    row("selection moves to behind the point", "[12].3", ".", "12.|3");
    row("point replaces a selection holding it", "[12.3]", ".", ".|");
    row("point replaces part of a selection holding it", "1[2.3]", ".", "1.|");
    row("point in front of digits", "1|234", ".", "1.|234");
    row("point into non-empty text", "|5", ".", ".|5");
    row("minus, letter, space, semicolon dropped", "12.|3", "-a ;", "12.|3");
    row("thousands grouping typed", "|", "1,234.5", "1,234.5|");
    // Separators stand three digits apart, which makes four characters with the separator itself.
    // In "1,23" the caret is 3 behind the comma and in "1,2345" it is 5 behind it, so both are
    // refused; in "1,234" it is 4 behind it and a point is accepted.
    row("point too close to a separator", "1,23|", ".", "1,23|");
    row("comma too close to a separator", "1,23|", ",", "1,23|");
    row("point too far from a separator", "1,2345|", ".", "1,2345|");
    row("comma too far from a separator", "1,2345|", ",", "1,2345|");
    row("comma anywhere without separators", "12|34", ",", "12,|34");
    // The caret is 8 characters behind the first comma, which is two full groups of 4, so the
    // point is accepted.
    row("second group measured from the first", "1,234,567|", ".", "1,234,567.|");
    // The caret is 6 characters behind the first comma, no multiple of 4, although a comma stands
    // nearer to it.
    row("caret in front of a group", "1,234,5|67", ",", "1,234,5|67");
    // The spacing does not bind a comma typed in front of the first one: two digits between them
    // are accepted.
    row("caret before the separator is not shifted", "1|23,456", ",", "1,|23,456");
    // The selection starts 2 characters behind the comma, so the point is refused and the
    // selection stays. Measured from its end the distance would be 4 and the point would pass.
    row("spacing measured from the selection start", "1,2[34]", ".", "1,2[34]");
    row("separator replacing a selection", "1,234[5]", ".", "1,234.|");
    row("digit in front of the point is free", "1|.5", "2", "12|.5");
    // With more than one digit behind the caret the new one is inserted and nothing is
    // overwritten, unlike in "12.|3".
    row("decimal typed where two digits follow", "1.|23", "4", "1.4|23");
    row("digit replaces a selection", "12.[3]", "7", "12.7|");
    row("digit with full decimals but no separator", "12|3", "4", "124|3");
    // QTest::keyClicks turns "\b" into the Backspace key.
    row("backspace deletes in front", "12.3|", "\b", "12.|");
    row("backspace deletes the selection", "[12.3]", "\b", "|");
    row("backspace at the start", "|12", "\b", "|12");

    // A separator that is neither a point nor a comma cannot be typed, and a
    // comma that is no separator is dropped.
    QTest::newRow("apostrophe thousands: comma dropped") << ".'"
                                                         << "12|"
                                                         << ","
                                                         << "12|";
    QTest::newRow("apostrophe thousands: apostrophe dropped") << ".'"
                                                              << "12|"
                                                              << "'"
                                                              << "12|";
    QTest::newRow("apostrophe thousands: point typed") << ".'"
                                                       << "12|"
                                                       << "."
                                                       << "12.|";
}

void NumericEditTest::typing()
{
    QFETCH(QString, separators);
    QFETCH(QString, start);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    useSeparators(separators);
    NumericEdit *field = m_window->field;
    // The separators are set before the state, since text and typed keys are both written for that
    // setting.
    ApplyState(field, start);

    // One press and release is sent per character, so a later character meets the text the earlier
    // ones left: in "12.34" the 4 already finds "12.3".
    QTest::keyClicks(field, typed);

    QCOMPARE(StateOf(field), expected);
}

void NumericEditTest::editingKeys_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QTestEventList>("events");
    QTest::addColumn<QString>("expected");

    // Ctrl+A selects all in a plain QLineEdit, and Ctrl+5 carries a digit. Neither may change the
    // text, the caret or the selection here.
    QTestEventList controlLetters;
    for (const Qt::Key key : {Qt::Key_A, Qt::Key_K, Qt::Key_U, Qt::Key_5})
        controlLetters.addKeyClick(key, Qt::ControlModifier);
    QTestEventList del;
    del.addKeyClick(Qt::Key_Delete);
    QTestEventList selectToStart;
    selectToStart.addKeyClick(Qt::Key_Home, Qt::ShiftModifier);
    // Two digits are typed but only one undo follows, so consecutive typing has to form a single
    // undo step.
    QTestEventList typeAndUndo;
    typeAndUndo.addKeyClicks(QStringLiteral("12"));
    typeAndUndo.addKeyClick(Qt::Key_Z, Qt::ControlModifier);
    // The point puts "0." into the empty field. One undo must take away both characters, not just
    // the point.
    QTestEventList pointAndUndo;
    pointAndUndo.addKeyClick('.');
    pointAndUndo.addKeyClick(Qt::Key_Z, Qt::ControlModifier);

    QTest::newRow("Ctrl combinations dropped") << "12.|3" << controlLetters << "12.|3";
    QTest::newRow("Delete deletes behind the caret") << "1|2.3" << del << "1|.3";
    QTest::newRow("Shift+Home selects") << "12.3|" << selectToStart << "[12.3]";
    QTest::newRow("Ctrl+Z undoes typing") << "|" << typeAndUndo << "|";
    QTest::newRow("Ctrl+Z undoes a started decimal") << "|" << pointAndUndo << "|";
}

void NumericEditTest::editingKeys()
{
    QFETCH(QString, start);
    QFETCH(QTestEventList, events);
    QFETCH(QString, expected);
    NumericEdit *field = m_window->field;
    ApplyState(field, start);

    events.simulate(field);

    QCOMPARE(StateOf(field), expected);
}

void NumericEditTest::inputMethodCommitsTypeEachCharacter_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("commit");
    QTest::addColumn<QString>("preedit");
    QTest::addColumn<QString>("expected");

    // A commit delivers its characters in one event, yet they obey the same rules as single keys:
    // the 4 is dropped as a second decimal.
    QTest::newRow("digits up to the decimals") << "|"
                                               << "12.34"
                                               << ""
                                               << "12.3|";
    // Only the refused characters are lost and the digits around them stay. A paste containing a
    // refused character is rejected as a whole.
    QTest::newRow("refused characters dropped") << "|"
                                                << "1a-2 "
                                                << ""
                                                << "12|";
    QTest::newRow("point into empty text") << "|"
                                           << "."
                                           << ""
                                           << "0.|";
    // The 5 is still being composed and was never committed, so the text must stay "1".
    QTest::newRow("composition is not shown") << "1|"
                                              << ""
                                              << "5"
                                              << "1|";
}

void NumericEditTest::inputMethodCommitsTypeEachCharacter()
{
    QFETCH(QString, start);
    QFETCH(QString, commit);
    QFETCH(QString, preedit);
    QFETCH(QString, expected);
    NumericEdit *field = m_window->field;
    ApplyState(field, start);

    QInputMethodEvent event(preedit, {});
    event.setCommitString(commit);
    QCoreApplication::sendEvent(field, &event);

    QCOMPARE(StateOf(field), expected);
}

void NumericEditTest::localesOwnDecimalSymbolTypesTheSeparator_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<double>("number");

    const QString arabicDecimal(QChar(0x066B));
    const QString arabicGroup(QChar(0x066C));
    for (const char *locale : {"ar_EG", "fa_IR"}) {
        // The text shows a point although the locale's own symbol was typed, so the separators
        // made from the locale's symbols must use the point for these two locales.
        QTest::addRow("%s: 180,0 typed with the locale's own symbol", locale)
            << locale << "|"
            << "180" + arabicDecimal + "0"
            << "180.0|" << 180.0;
        QTest::addRow("%s: the symbol first", locale) << locale << "|" << arabicDecimal + "5"
                                                      << "0.5|" << 0.5;
        QTest::addRow("%s: a second one moves behind the first", locale)
            << locale << "|12.3" << arabicDecimal << "12.|3" << 12.3;
        QTest::addRow("%s: the group symbol cannot be typed", locale)
            << locale << "12|" << arabicGroup << "12|" << 12.0;
        QTest::addRow("%s: the point still types", locale) << locale << "12|"
                                                           << "."
                                                           << "12.|" << 12.0;
    }
    // The symbol is accepted where the locale itself uses it, not in general; here it is dropped
    // like a letter.
    QTest::newRow("en_US: not the locale's symbol") << "en_US"
                                                    << "12|" << arabicDecimal << "12|" << 12.0;
    QTest::newRow("de_DE: the comma") << "de_DE"
                                      << "12|"
                                      << ","
                                      << "12,|" << 12.0;
}

// Typed as keys and committed by an input method alike.
void NumericEditTest::localesOwnDecimalSymbolTypesTheSeparator()
{
    QFETCH(QString, locale);
    QFETCH(QString, start);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    QFETCH(double, number);
    const QLocale userLocale(locale);
    // This test takes its separators from the locale's symbols instead of a two-character setting.
    varlo::SetCurrentSeparators(Separators::fromLocaleSymbols(
        userLocale.decimalPoint().toStdU16String(), userLocale.groupSeparator().toStdU16String()));
    NumericEdit *field = m_window->field;
    // A QWidget otherwise takes its locale from its parent or the default, so setting the
    // separators alone would not give the field the user's locale.
    field->setLocale(userLocale);

    ApplyState(field, start);
    // QTest::keyClicks knows no key for a character beyond ASCII.
    for (const QChar character : typed)
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(character),
                            Qt::NoModifier);
    QCOMPARE(StateOf(field), expected);
    // Reading must also cope with unfinished text: "12." gives 12.0.
    QCOMPARE(field->numberValue(), number);

    // Starts again from the same state, so that the input method's result is compared on its own
    // and not on top of the typed text.
    ApplyState(field, start);
    QInputMethodEvent event;
    event.setCommitString(typed);
    QCoreApplication::sendEvent(field, &event);
    QCOMPARE(StateOf(field), expected);
}

// ---- Focus ------------------------------------------------------------------

enum class Leave { Tab, MouseOnNext, OtherWindow };

void NumericEditTest::focusLossRewrites_data()
{
    QTest::addColumn<QString>("separators");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<int>("leave");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    const auto row = [](const char *name, bool readOnly, Leave leave, const QString &text,
                        const QString &expected) {
        for (const QString &setting : BothSettings) {
            QTest::addRow("%s (%s)", name, qPrintable(setting))
                << setting << readOnly << int(leave) << InSetting(text, setting)
                << InSetting(expected, setting);
        }
    };
    // Leaving the field brings the text into its standard form: one decimal, no thousands
    // separators, and "0.0" for text that is empty or unreadable.
    row("whole number", false, Leave::Tab, "12", "12.0");
    row("empty", false, Leave::Tab, "", "0.0");
    row("thousands separators go", false, Leave::Tab, "1,234.5", "1234.5");
    row("decimals cut to one", false, Leave::Tab, "1.234", "1.2");
    // 12.25 has an exact binary form, so this is a true tie: rounding half to even would give
    // 12.2.
    row("rounded half away from zero", false, Leave::Tab, "12.25", "12.3");
    row("unreadable", false, Leave::Tab, "5-", "0.0");
    row("pasted negative", false, Leave::Tab, "-5", "-5.0");
    row("standard form stays", false, Leave::Tab, "12.0", "12.0");
    row("by mouse", false, Leave::MouseOnNext, "12", "12.0");
    row("window deactivated", false, Leave::OtherWindow, "12", "12.0");
    row("empty result field", true, Leave::Tab, "", "0.0");
    row("result field", true, Leave::Tab, "368.41", "368.4");
}

void NumericEditTest::focusLossRewrites()
{
    QFETCH(QString, separators);
    QFETCH(bool, readOnly);
    QFETCH(int, leave);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    useSeparators(separators);
    NumericEdit *field = readOnly ? m_window->result : m_window->field;
    field->setFocus(Qt::OtherFocusReason);
    // The text is set after the focus has arrived, so only the leaving can rewrite it. setText
    // also allows text such as "5-" that typing would refuse.
    field->setText(text);

    // Declared outside the switch, so that the second window stays open until the text has been
    // compared.
    QWidget other;
    switch (Leave(leave)) {
    case Leave::Tab:
        QTest::keyClick(field, Qt::Key_Tab);
        QVERIFY(!field->hasFocus());
        break;
    case Leave::MouseOnNext:
        QTest::mouseClick(m_window->next, Qt::LeftButton);
        QVERIFY(m_window->next->hasFocus());
        break;
    // The field remains the focus widget of its own window here; it loses the focus only because
    // the window is no longer active.
    case Leave::OtherWindow:
        other.show();
        QApplication::setActiveWindow(&other);
        QVERIFY(QTest::qWaitForWindowActive(&other));
        break;
    }

    QCOMPARE(field->text(), expected);
}

void NumericEditTest::focusLossOverflowKeepsTextAndReports()
{
    NumericEdit *field = m_window->field;
    field->setText(OverflowingText());

    QTest::keyClick(field, Qt::Key_Tab);

    // The number cannot be read, so the digits are kept for the user to correct. The focus moves
    // on all the same, and the error goes to the application.
    QCOMPARE(field->text(), OverflowingText());
    QVERIFY(m_window->next->hasFocus());
    QCOMPARE(TestApp::instance()->errorMessages(), QStringList{"Floating point overflow"});
    // The stored error is rethrown to check its type as well as its message.
    QVERIFY_THROWS_EXCEPTION(varlo::EOverflow,
                             std::rethrow_exception(TestApp::instance()->errors().front()));
    // The error was expected; left in the list it would make cleanup() fail.
    TestApp::instance()->clearErrors();
}

enum class Enter { Tab, Backtab, Mouse, WindowActivation };

void NumericEditTest::focusEntrySelectsAndEscRestores_data()
{
    QTest::addColumn<int>("enter");
    QTest::addColumn<QString>("entered");
    QTest::addColumn<QString>("onEntry");

    QTest::newRow("tab, number") << int(Enter::Tab) << "12.0"
                                 << "[12.0]";
    // In an empty field there is nothing to select, so just the caret is left.
    QTest::newRow("tab, empty") << int(Enter::Tab) << ""
                                << "|";
    QTest::newRow("backtab") << int(Enter::Backtab) << "12.0"
                             << "[12.0]";
    // A click that gives the focus places the caret where it lands.
    QTest::newRow("mouse") << int(Enter::Mouse) << "12.0"
                           << "12|.0";
    QTest::newRow("window activated again") << int(Enter::WindowActivation) << "12.0"
                                            << "[12.0]";
}

void NumericEditTest::focusEntrySelectsAndEscRestores()
{
    QFETCH(int, enter);
    QFETCH(QString, entered);
    QFETCH(QString, onEntry);
    NumericEdit *field = m_window->field;
    // init() gave the focus to `field`; it has to be somewhere else first, or there would be no
    // entry to test.
    m_window->next->setFocus(Qt::OtherFocusReason);
    field->setText(entered);

    QWidget other;
    switch (Enter(enter)) {
    case Enter::Tab:
        focusByTab(field);
        break;
    case Enter::Backtab:
        QTest::keyClick(m_window->next, Qt::Key_Backtab);
        break;
    case Enter::Mouse:
        QTest::mouseClick(field, Qt::LeftButton, {}, PointAtBoundary(field, 2));
        break;
    case Enter::WindowActivation:
        field->setFocus(Qt::OtherFocusReason);
        // Removes any selection left by the first entry, so that "[12.0]" can come only from the
        // window becoming active again.
        field->setCursorPosition(0);
        other.show();
        QApplication::setActiveWindow(&other);
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QApplication::setActiveWindow(m_window.get());
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        break;
    }
    QVERIFY(field->hasFocus());
    QCOMPARE(StateOf(field), onEntry);

    // The ways of entering leave different selections. Selecting all makes the typed "125" replace
    // the whole text in each case.
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("125"));
    QCOMPARE(StateOf(field), QStringLiteral("125|"));
    QTest::keyClick(field, Qt::Key_Escape);

    // Esc brings back the text the field had on entry and selects it, however the focus arrived.
    QCOMPARE(StateOf(field), entered.isEmpty() ? QStringLiteral("|") : '[' + entered + ']');
    QVERIFY(field->hasFocus());
}

void NumericEditTest::enterAndEscAreHandedOn_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<QString>("expected");

    // Return leaves "5" as typed: it neither rewrites it to "5.0" nor restores the entry text.
    QTest::newRow("Return") << Qt::Key_Return << "5|";
    QTest::newRow("Enter") << Qt::Key_Enter << "5|";
    QTest::newRow("Esc") << Qt::Key_Escape << "[12.0]";
}

void NumericEditTest::enterAndEscAreHandedOn()
{
    QFETCH(Qt::Key, key);
    QFETCH(QString, expected);
    NumericEdit *field = m_window->field;
    field->setText(QStringLiteral("12.0"));
    // Entered after the text is set, so that "12.0" is the entry text Esc returns to. It arrives
    // selected, and the "5" typed next replaces it.
    focusByTab(field);
    QTest::keyClicks(field, QStringLiteral("5"));

    QTest::keyClick(field, key);

    QCOMPARE(StateOf(field), expected);
    QVERIFY(field->hasFocus());
    // The lists must match exactly, so the window may see neither the press nor the release of the
    // "5" typed before. Esc is passed on even though the field acts on it too.
    const QList<QPair<QEvent::Type, int>> handedOn{{QEvent::KeyPress, key},
                                                   {QEvent::KeyRelease, key}};
    QCOMPARE(m_window->keysReceived, handedOn);
}

// Opening the context menu takes the focus for a moment; that is no leaving of
// the field: no rewrite, and the entry text stays the one of the last entry.
void NumericEditTest::contextMenuIsNoFocusLoss()
{
    NumericEdit *field = m_window->field;
    // The field already has the focus and is empty. Tabbing in from another field first makes it
    // lose the focus, which rewrites it to "0.0", and then enters it again; that "0.0" is the text
    // Esc restores at the end.
    focusByTab(field);
    QTest::keyClicks(field, QStringLiteral("12"));
    field->setCursorPosition(1);
    QGuiApplication::clipboard()->setText(QStringLiteral("3"));

    // Installed after the entry, so that the list starts with the menu.
    FocusRecorder focusEvents(field);

    QMenu *menu = OpenContextMenu(field);
    QVERIFY(menu);
    QCOMPARE(focusEvents.reasons, QList<Qt::FocusReason>{Qt::PopupFocusReason});
    // The text is still "12"; treated as an ordinary focus loss, opening the menu would have made
    // it "12.0".
    QCOMPARE(StateOf(field), QStringLiteral("1|2"));
    QAction *paste = MenuAction(menu, QStringLiteral("Paste"));
    QVERIFY(paste);
    menu->close();
    paste->trigger();

    QVERIFY(field->hasFocus());
    // The second entry is the focus coming back when the menu closed.
    QCOMPARE(focusEvents.reasons,
             (QList<Qt::FocusReason>{Qt::PopupFocusReason, Qt::PopupFocusReason}));
    // Pasting 3 between 1 and 2 gives "132", which the paste brings into standard form. The caret
    // stays behind the pasted character.
    QCOMPARE(StateOf(field), QStringLiteral("13|2.0"));
    QTest::keyClick(field, Qt::Key_Escape);
    QCOMPARE(StateOf(field), QStringLiteral("[0.0]"));
}

// ---- Clipboard --------------------------------------------------------------

void NumericEditTest::paste_data()
{
    QTest::addColumn<QString>("separators");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("expected");

    const auto row = [](const char *name, const QString &start, const QString &clipboard,
                        const QString &expected) {
        for (const QString &setting : BothSettings) {
            QTest::addRow("%s (%s)", name, qPrintable(setting))
                << setting << InSetting(start, setting) << InSetting(clipboard, setting)
                << InSetting(expected, setting);
        }
    };
    // A paste rewrites the text at once instead of waiting for the focus to leave. The caret lands
    // where the pasted text ended, position 2 here.
    row("whole number", "|", "12", "12|.0");
    // The pasted text ends at position 7, but just three characters are left after cutting, so the
    // caret stops at the end.
    row("decimals cut", "|", "3.14159", "3.1|");
    row("thousands separator", "|", "1,234.5", "1234.5|");
    row("negative", "|", "-5", "-5|.0");
    // All characters are allowed, so the paste is accepted, but the result is no number and
    // becomes "0.0". The caret stands at 2, the length of "5-".
    row("looks like a number, is none", "|", "5-", "0.|0");
    // From here to "thousands separators too close" the clipboard is refused as a whole, and the
    // empty field is not even rewritten to "0.0".
    row("letters", "|", "abc", "|");
    row("two decimal separators", "|", "1.2.3", "|");
    row("two minus signs", "|", "--5", "|");
    row("space", "|", "1 2", "|");
    row("line break", "|", "12\n", "|");
    row("thousands separator first", "|", ",5", "|");
    row("thousands separators too close", "|", "1,2,3", "|");
    row("inserted at the caret", "1|2", "3", "13|2.0");
    // Clipboard and field text are judged together: "12.34" is cut back to "12.3", so nothing
    // seems to change.
    row("combined text decides", "12.3|", "4", "12.3|");
    // When a selection is replaced, the new text is left selected instead of a caret behind it.
    row("selection replaced and selected", "[12.3]", "45", "[45].0");
    row("refused keeps the selection", "1[2].3", "a", "1[2].3");
    row("second decimal separator refused", "1|2.5", ".", "1|2.5");
    // Nothing is pasted, so nothing is rewritten either: "12" does not become "12.0".
    row("empty clipboard", "1|2", "", "1|2");
}

void NumericEditTest::paste()
{
    QFETCH(QString, separators);
    QFETCH(QString, start);
    QFETCH(QString, clipboard);
    QFETCH(QString, expected);
    useSeparators(separators);
    NumericEdit *field = m_window->field;
    ApplyState(field, start);
    QGuiApplication::clipboard()->setText(clipboard);

    QTest::keyClick(field, Qt::Key_Insert, Qt::ShiftModifier);

    QCOMPARE(StateOf(field), expected);
}

void NumericEditTest::everyPastePathFollowsTheRule_data()
{
    QTest::addColumn<PastePath>("path");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("errors");

    const std::pair<const char *, PastePath> paths[] = {
        {"Ctrl+V", PastePath::CtrlV},
        {"Shift+Insert", PastePath::ShiftInsert},
        {"context menu", PastePath::ContextMenu},
        {"middle click", PastePath::MiddleClick},
    };
    for (const auto &[name, path] : paths) {
        QTest::addRow("%s, accepted", name) << path << "|"
                                            << "12" << false << "12|.0" << QStringList();
        // The "1" is not pasted on its own; one refused character rejects the whole text, without
        // an error.
        QTest::addRow("%s, refused", name) << path << "|"
                                           << "1a" << false << "|" << QStringList();
        // Here the field keeps its old, empty text, and the overflow is reported, unlike a refused
        // character.
        QTest::addRow("%s, overflow", name) << path << "|" << OverflowingText() << false << "|"
                                            << QStringList{"Floating point overflow"};
        // The middle press places the caret, as in any text box.
        const QString unchanged = path == PastePath::MiddleClick ? "|12.3" : "[12.3]";
        QTest::addRow("%s, read-only", name) << path << "[12.3]"
                                             << "4" << true << unchanged << QStringList();
    }
}

void NumericEditTest::everyPastePathFollowsTheRule()
{
    QFETCH(PastePath, path);
    QFETCH(QString, start);
    QFETCH(QString, clipboard);
    QFETCH(bool, readOnly);
    QFETCH(QString, expected);
    QFETCH(QStringList, errors);
    NumericEdit *field = readOnly ? m_window->result : m_window->field;
    // Needed where the platform is not offscreen, because init() returns there before it sets a
    // focus.
    field->setFocus(Qt::OtherFocusReason);
    ApplyState(field, start);

    switch (path) {
    case PastePath::CtrlV:
        QGuiApplication::clipboard()->setText(clipboard);
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        break;
    case PastePath::ShiftInsert:
        QGuiApplication::clipboard()->setText(clipboard);
        QTest::keyClick(field, Qt::Key_Insert, Qt::ShiftModifier);
        break;
    case PastePath::ContextMenu:
        QGuiApplication::clipboard()->setText(clipboard);
        // The read-only field offers no Paste entry at all.
        QCOMPARE(ChooseFromContextMenu(field, QStringLiteral("Paste")), !readOnly);
        break;
    case PastePath::MiddleClick:
        // Without a primary selection a middle click has nothing to paste, so the row is skipped
        // instead of failing.
        if (!QGuiApplication::clipboard()->supportsSelection())
            QSKIP("this platform has no primary selection");
        QGuiApplication::clipboard()->setText(clipboard, QClipboard::Selection);
        QTest::mouseClick(field, Qt::MiddleButton, {}, PointAtBoundary(field, 0));
        break;
    }

    QCOMPARE(StateOf(field), expected);
    QCOMPARE(TestApp::instance()->errorMessages(), errors);
    // Rows that expect an error would otherwise fail in cleanup().
    TestApp::instance()->clearErrors();
}

// A program that copied something and then hung must not freeze the window: the
// paste gives up (after about 2 s, where Qt alone waits 15 s) with the
// clipboard error, which Qt's own read never gives; the menu's Paste is
// decided without asking the owner, which would leave it disabled; and once
// the owner runs again the paste works. The times are shown, not asserted:
// a loaded machine may take longer without anything being wrong.
void NumericEditTest::frozenClipboardOwnerStopsThePasteInTime_data()
{
    QTest::addColumn<PastePath>("path");
    QTest::newRow("Ctrl+V") << PastePath::CtrlV;
    QTest::newRow("Shift+Insert") << PastePath::ShiftInsert;
    QTest::newRow("context menu") << PastePath::ContextMenu;
    QTest::newRow("middle click") << PastePath::MiddleClick;
}

void NumericEditTest::frozenClipboardOwnerStopsThePasteInTime()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server (QT_QPA_PLATFORM=xcb under Xvfb)");
    if (QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty())
        QSKIP("needs xclip");
    QFETCH(PastePath, path);
    NumericEdit *field = m_window->field;
    field->setFocus(Qt::OtherFocusReason);
    ApplyState(field, "|");
    ForeignClipboardOwner owner(ModeOf(path), "123");
    // Waits until xclip holds the selection and has answered once. Frozen earlier, it might not
    // own the selection yet, and the paste would meet an empty clipboard instead of a silent
    // owner.
    QTRY_COMPARE(QGuiApplication::clipboard()->text(ModeOf(path)), QStringLiteral("123"));

    owner.freeze();
    QElapsedTimer elapsed;
    elapsed.start();
    if (path == PastePath::ContextMenu) {
        QMenu *menu = OpenContextMenu(field);
        QVERIFY(menu);
        qInfo("context menu open after %lld ms", static_cast<long long>(elapsed.elapsed()));
        // Checked on a menu of its own, because PasteBy opens another one and would only report a
        // disabled entry as a failure.
        QVERIFY(MenuAction(menu, QStringLiteral("Paste"))->isEnabled());
        menu->close();
    }
    PasteBy(field, path);
    qInfo("paste given up after %lld ms", static_cast<long long>(elapsed.elapsed()));
    QCOMPARE(StateOf(field), QStringLiteral("|"));
    // The list must hold exactly this one error; an empty list would mean the paste failed
    // silently.
    QCOMPARE(TestApp::instance()->errorMessages(), QStringList{"Cannot open clipboard"});
    TestApp::instance()->clearErrors();

    owner.resume();
    // The same owner and the same text are used again, so the earlier failure can only have come
    // from the freeze.
    PasteBy(field, path);
    QCOMPARE(StateOf(field), QStringLiteral("123|.0"));
}

// The bound is on an owner that does not answer, not on a long answer.
void NumericEditTest::largeClipboardTextStillPastes()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server (QT_QPA_PLATFORM=xcb under Xvfb)");
    if (QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty())
        QSKIP("needs xclip");
    NumericEdit *field = m_window->field;
    field->setFocus(Qt::OtherFocusReason);
    ApplyState(field, "|");
    // Leading zeros fill the text up to exactly 10 MiB without changing the value, so the expected
    // result is still the short "1.5".
    const QByteArray text = QByteArray(10 * 1024 * 1024 - 3, '0') + "1.5";
    ForeignClipboardOwner owner(QClipboard::Clipboard, text);
    // Only asks whether there may be text, instead of fetching all 10 MiB at each try as comparing
    // the text would.
    QTRY_VERIFY_WITH_TIMEOUT(varlo::ClipboardMayHoldText(QClipboard::Clipboard), 10000);

    PasteBy(field, PastePath::CtrlV);
    QCOMPARE(StateOf(field), QStringLiteral("1.5|"));
}

void NumericEditTest::dropsAreRefused()
{
    NumericEdit *field = m_window->field;
    QVERIFY(!field->acceptDrops());
    // The event keeps just a pointer to the data, so the data is declared first and outlives it.
    QMimeData data;
    data.setText(QStringLiteral("12"));
    QDropEvent drop(QPointF(2, 2), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(field, &drop);

    QCOMPARE(field->text(), QString());
    QVERIFY(!drop.isAccepted());
}

enum class Clip { CtrlC, CtrlInsert, MenuCopy, CtrlX, ShiftDelete, MenuCut };

void NumericEditTest::copyAndCut_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("expected");

    QTest::newRow("Ctrl+C") << false << int(Clip::CtrlC) << "2.3"
                            << "1[2.3]";
    QTest::newRow("Ctrl+Insert") << false << int(Clip::CtrlInsert) << "2.3"
                                 << "1[2.3]";
    QTest::newRow("menu Copy") << false << int(Clip::MenuCopy) << "2.3"
                               << "1[2.3]";
    // Cutting leaves "1" as it is. Unlike a paste, it does not bring the rest into standard form.
    QTest::newRow("Ctrl+X") << false << int(Clip::CtrlX) << "2.3"
                            << "1|";
    QTest::newRow("Shift+Delete") << false << int(Clip::ShiftDelete) << "2.3"
                                  << "1|";
    QTest::newRow("menu Cut") << false << int(Clip::MenuCut) << "2.3"
                              << "1|";
    QTest::newRow("read-only Ctrl+C") << true << int(Clip::CtrlC) << "2.3"
                                      << "1[2.3]";
    QTest::newRow("read-only Ctrl+Insert") << true << int(Clip::CtrlInsert) << "2.3"
                                           << "1[2.3]";
    QTest::newRow("read-only menu Copy") << true << int(Clip::MenuCopy) << "2.3"
                                         << "1[2.3]";
    // Cut copies but never changes the result field.
    QTest::newRow("read-only Ctrl+X") << true << int(Clip::CtrlX) << "2.3"
                                      << "1[2.3]";
    QTest::newRow("read-only Shift+Delete") << true << int(Clip::ShiftDelete) << "2.3"
                                            << "1[2.3]";
    // There is no entry to choose, so nothing is copied and the clipboard stays as init() left it.
    QTest::newRow("read-only menu Cut") << true << int(Clip::MenuCut) << ""
                                        << "1[2.3]";
}

void NumericEditTest::copyAndCut()
{
    QFETCH(bool, readOnly);
    QFETCH(int, command);
    QFETCH(QString, clipboard);
    QFETCH(QString, expected);
    NumericEdit *field = readOnly ? m_window->result : m_window->field;
    field->setFocus(Qt::OtherFocusReason);
    ApplyState(field, QStringLiteral("1[2.3]"));

    switch (Clip(command)) {
    case Clip::CtrlC:
        QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
        break;
    case Clip::CtrlInsert:
        QTest::keyClick(field, Qt::Key_Insert, Qt::ControlModifier);
        break;
    case Clip::MenuCopy:
        QVERIFY(ChooseFromContextMenu(field, QStringLiteral("Copy")));
        break;
    case Clip::CtrlX:
        QTest::keyClick(field, Qt::Key_X, Qt::ControlModifier);
        break;
    case Clip::ShiftDelete:
        QTest::keyClick(field, Qt::Key_Delete, Qt::ShiftModifier);
        break;
    case Clip::MenuCut:
        // The read-only field's menu has no Cut entry.
        QCOMPARE(ChooseFromContextMenu(field, QStringLiteral("Cut")), !readOnly);
        break;
    }

    QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
    QCOMPARE(StateOf(field), expected);
}

// ---- The read-only result field ---------------------------------------------

void NumericEditTest::readOnlyFieldIsEnteredAndCopied()
{
    NumericEdit *result = m_window->result;
    // The field shows one decimal, and that shown text is what Ctrl+C copies below, not the number
    // that was set.
    result->setNumberValue(368.4142150878906);

    focusByTab(result);
    QCOMPARE(StateOf(result), QStringLiteral("[368.4]"));
    QTest::keyClick(result, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("368.4"));

    // Takes the focus away first, so that the click has to bring it back.
    m_window->field->setFocus(Qt::OtherFocusReason);
    QTest::mouseClick(result, Qt::LeftButton, {}, PointAtBoundary(result, 1));
    QVERIFY(result->hasFocus());
}

void NumericEditTest::readOnlyFieldIgnoresTheUser_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QTestEventList>("events");
    QTest::addColumn<QString>("expected");

    QTestEventList digits;
    digits.addKeyClicks(QStringLiteral("5,7"));
    QTestEventList point;
    point.addKeyClick('.');
    QTestEventList backspace;
    backspace.addKeyClick(Qt::Key_Backspace);
    QTestEventList del;
    del.addKeyClick(Qt::Key_Delete);

    QTest::newRow("digits") << "12.3|" << digits << "12.3|";
    QTest::newRow("digits on a selection") << "[12.3]" << digits << "[12.3]";
    // Starting a decimal with "0." would change the text, so it does not happen in a read-only
    // field.
    QTest::newRow("point into empty") << "|" << point << "|";
    // A second point only moves the caret, which changes no text, so it works here as in an input
    // field.
    QTest::newRow("point moves the caret only") << "|12.3" << point << "12.|3";
    QTest::newRow("backspace") << "12.3|" << backspace << "12.3|";
    QTest::newRow("backspace on a selection") << "[12.3]" << backspace << "[12.3]";
    QTest::newRow("delete") << "|12.3" << del << "|12.3";
    QTest::newRow("delete on a selection") << "[12.3]" << del << "[12.3]";
}

void NumericEditTest::readOnlyFieldIgnoresTheUser()
{
    QFETCH(QString, start);
    QFETCH(QTestEventList, events);
    QFETCH(QString, expected);
    NumericEdit *result = m_window->result;
    result->setFocus(Qt::OtherFocusReason);
    ApplyState(result, start);

    events.simulate(result);

    QCOMPARE(StateOf(result), expected);
}

void NumericEditTest::readOnlyFieldPaintsLikeAnInputField_data()
{
    QTest::addColumn<QString>("style");
    QTest::newRow("Fusion") << "Fusion";
    QTest::newRow("Windows") << "Windows";
    // The empty name selects GreyingReadOnlyStyle, which no style factory knows by name.
    QTest::newRow("a style that greys read-only boxes") << "";
}

void NumericEditTest::readOnlyFieldPaintsLikeAnInputField()
{
    QFETCH(QString, style);
    // setStyle does not take ownership. The style is declared before the fields so that it is
    // destroyed after them.
    std::unique_ptr<QStyle> painter(style.isEmpty() ? new GreyingReadOnlyStyle
                                                    : QStyleFactory::create(style));
    QVERIFY(painter);
    NumericEdit input;
    NumericEdit result;
    result.setReadOnly(true);
    // Style, size and number are the same for both, so a difference between the images can only
    // come from the read-only flag.
    for (NumericEdit *field : {&input, &result}) {
        field->setStyle(painter.get());
        field->resize(120, 24);
        field->setNumberValue(368.4142150878906);
    }

    const QImage inputImage = input.grab().toImage();
    const QImage resultImage = result.grab().toImage();

    // This point lies inside the frame and right of the short number, where just the background
    // shows. Comparing the images alone would also pass if both fields were grey.
    QCOMPARE(resultImage.pixelColor(inputImage.width() - 6, inputImage.height() / 2),
             input.palette().color(QPalette::Active, QPalette::Base));
    QCOMPARE(resultImage, inputImage);
}

// ---- Mouse ------------------------------------------------------------------

void NumericEditTest::pressInsideSelection_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("press");
    QTest::addColumn<QString>("afterPress");
    QTest::addColumn<int>("release");
    QTest::addColumn<QString>("afterRelease");

    // Inside: a drag neither moves the caret nor changes the selection; the
    // release puts the caret under the release point.
    QTest::newRow("inside, released elsewhere") << "[12.3]" << 2 << "[12.3]" << 1 << "1|2.3";
    QTest::newRow("inside, released in place") << "1[2.3]" << 3 << "1[2.3]" << 3 << "12.|3";
    // Outside: the text box's own selecting by dragging.
    QTest::newRow("outside, dragging selects") << "1[2].3" << 4 << "12.3|" << 3 << "12.[3]";
}

void NumericEditTest::pressInsideSelection()
{
    QFETCH(QString, start);
    QFETCH(int, press);
    QFETCH(QString, afterPress);
    QFETCH(int, release);
    QFETCH(QString, afterRelease);
    NumericEdit *field = m_window->field;
    ApplyState(field, start);

    QTest::mousePress(field, Qt::LeftButton, {}, PointAtBoundary(field, press));
    QCOMPARE(StateOf(field), afterPress);
    // Built by hand so that it reports the left button as held, which makes the move a drag.
    QMouseEvent move(QEvent::MouseMove, PointAtBoundary(field, release),
                     field->mapToGlobal(PointAtBoundary(field, release)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(field, &move);
    // Only rows that press inside a selection still have one at this point, and the drag must
    // leave it alone. In the other row the drag has already begun a new selection.
    if (afterPress.contains(u'['))
        QCOMPARE(StateOf(field), afterPress);
    QTest::mouseRelease(field, Qt::LeftButton, {}, PointAtBoundary(field, release));

    QCOMPARE(StateOf(field), afterRelease);
}

// ---- What the windows use -----------------------------------------------------

void NumericEditTest::programReadsAndWrites_data()
{
    QTest::addColumn<QString>("separators");
    QTest::addColumn<bool>("readOnly");
    for (const QString &setting : BothSettings) {
        QTest::addRow("input field (%s)", qPrintable(setting)) << setting << false;
        QTest::addRow("result field (%s)", qPrintable(setting)) << setting << true;
    }
}

void NumericEditTest::programReadsAndWrites()
{
    QFETCH(QString, separators);
    QFETCH(bool, readOnly);
    useSeparators(separators);
    NumericEdit *field = readOnly ? m_window->result : m_window->field;

    field->setNumberValue(368.4142150878906);
    QCOMPARE(field->text(), InSetting(QStringLiteral("368.4"), separators));
    // The field keeps no number beside its text, so the decimals that were rounded away do not
    // come back.
    QCOMPARE(field->numberValue(), 368.4);

    // assignText brings its text into standard form at once and turns an unreadable one into
    // "0.0".
    field->assignText(InSetting(QStringLiteral("1,234.5"), separators));
    QCOMPARE(field->text(), InSetting(QStringLiteral("1234.5"), separators));
    field->assignText(QStringLiteral("abc"));
    QCOMPARE(field->text(), InSetting(QStringLiteral("0.0"), separators));

    field->setText(InSetting(QStringLiteral("1,234.5"), separators));
    QCOMPARE(field->numberValue(), 1234.5);
    // setText takes the text as it stands, and reading the number does not rewrite it either.
    QCOMPARE(field->text(), InSetting(QStringLiteral("1,234.5"), separators));

    field->clear();
    QCOMPARE(field->text(), QString());
    // Empty text reads as 0, but clear() leaves the field empty and does not write "0.0". The old
    // number cannot be brought back by undo.
    QCOMPARE(field->numberValue(), 0.0);
    QVERIFY(!field->isUndoAvailable());
}

void NumericEditTest::readingBeyondTheDoubleRangeThrows()
{
    // Takes the field without the focus, so that no focus loss tries to rewrite the text and
    // reports an error cleanup() would count.
    NumericEdit *field = m_window->next;
    field->setText(OverflowingText());
    // Here the exception reaches the caller. On a focus loss or a paste the same overflow ends up
    // in the application's error list instead.
    QVERIFY_THROWS_EXCEPTION(varlo::EOverflow, field->numberValue());
    QCOMPARE(field->text(), OverflowingText());
}

// The windows' layouts set the configuration through properties.
void NumericEditTest::precisionIsAProperty()
{
    NumericEdit *field = m_window->field;
    QCOMPARE(field->property("Precision").toInt(), 1);
    // setProperty returns true only for a property the class declares, so a misspelt or undeclared
    // name would fail here.
    QVERIFY(field->setProperty("Precision", 2));
    QCOMPARE(field->precision(), 2);

    // The typing limit follows the property: with two decimals the 4 is the first digit dropped,
    // and written numbers are padded to "1.50".
    QTest::keyClicks(field, QStringLiteral("1.234"));
    QCOMPARE(StateOf(field), QStringLiteral("1.23|"));
    field->setNumberValue(1.5);
    QCOMPARE(field->text(), QStringLiteral("1.50"));
}

// The test class is defined in a source file, so the code moc generates for it is included below,
// after the full definition.
VARLO_TEST_APP_MAIN(NumericEditTest)
#include "numeric_edit_test.moc"
