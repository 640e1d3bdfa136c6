/*
 * Edits one decimal number in a text box, leaving decisions about the text to rule functions such
 * as DecideTyping and PasteIntoField and carrying out their answers on the QLineEdit. Characters
 * from keys, an input method or enterAsTyped meet in typeCharacter, and pasted text in pasteFrom.
 * Gaining the focus stores the text that Esc restores, and losing it rewrites the text, unless a
 * popup caused the change. The mouse handlers share state about the focus-giving press, a press
 * inside the selection and the last double click, and rely on Qt sending focus in before the
 * press.
 */
#include "ui/NumericEdit.h"

#include "calc/field_entry.h"
#include "calc/field_values.h"
#include "ui/ClipboardReader.h"
#include "ui/ErrorReport.h"
#include "ui/NumericEditAccessible.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>
#include <QStyleHints>
#include <QStyleOptionFrame>

#include <algorithm>
#include <optional>
#include <utility>

namespace varlo
{

namespace
{

FieldText ToFieldText(const QString &text)
{
    // UTF-16 on both sides, so a position counted by the field rules is also a cursor position in
    // the text box.
    return text.toStdU16String();
}

QString ToQString(const FieldText &text)
{
    return QString::fromStdU16String(text);
}

bool IsPaste(const QKeyEvent *event)
{
    return event->matches(QKeySequence::Paste);
}

bool IsClipboardCommand(const QKeyEvent *event)
{
    return event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut) ||
           IsPaste(event);
}

bool IsHandedOnKey(const QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        return true;
    default:
        return false;
    }
}

// Keys whose editing or navigation is the text box's own, even where the
// platform gives them a text (Delete as DEL, Tab as a tab character).
bool IsTextBoxKey(const QKeyEvent *event)
{
    // An empty text covers arrows, Home, End and bare modifier keys. Undo and Redo are listed
    // because keyPressEvent would otherwise refuse them as Ctrl combinations.
    switch (event->key()) {
    case Qt::Key_Delete:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return true;
    default:
        return event->text().isEmpty() || event->matches(QKeySequence::Undo) ||
               event->matches(QKeySequence::Redo);
    }
}

// Ctrl turns a key into a command; Ctrl together with Alt is AltGr, which types.
bool IsControlCombination(const QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    return modifiers.testFlag(Qt::ControlModifier) && !modifiers.testFlag(Qt::AltModifier);
}

QString MenuText(const QString &text, QKeySequence::StandardKey shortcut)
{
    if (QCoreApplication::testAttribute(Qt::AA_DontShowShortcutsInContextMenus) ||
        !QGuiApplication::styleHints()->showShortcutsInContextMenus()) {
        return text;
    }
    // A menu shows what follows the tab in its shortcut column. This is display only; the action
    // itself gets no shortcut, and the keys are handled in keyPressEvent.
    return text + u'\t' + QKeySequence(shortcut).toString(QKeySequence::NativeText);
}

QAction *AddMenuAction(QMenu *menu, const QString &text, const QString &iconName, bool enabled)
{
    QAction *action = menu->addAction(text);
    action->setIcon(QIcon::fromTheme(iconName));
    action->setEnabled(enabled);
    return action;
}

} // namespace

NumericEdit::NumericEdit(QWidget *parent) : QLineEdit(parent)
{
    InstallNumericEditAccessibility();
    // Text arrives only through typing and the clipboard rules; a drop would
    // bypass both.
    setAcceptDrops(false);
    setDragEnabled(false);
}

void NumericEdit::clear()
{
    setText(QString());
}

double NumericEdit::numberValue() const
{
    return ReadNumberValue(ToFieldText(text()), CurrentSeparators());
}

void NumericEdit::setNumberValue(double value)
{
    setText(ToQString(WriteNumberValue(value, m_precision, CurrentSeparators())));
}

void NumericEdit::assignText(const QString &newText)
{
    setText(ToQString(AssignFieldText(ToFieldText(newText), m_precision, CurrentSeparators())));
}

void NumericEdit::setPrecision(int decimals)
{
    // A negative count becomes 0. The text already shown is not rewritten here; the new precision
    // takes effect at the next assignment, edit or loss of focus.
    m_precision = std::max(decimals, 0);
}

bool NumericEdit::event(QEvent *event)
{
    // The clipboard commands stay the field's own even where the window binds
    // the same keys.
    if (event->type() == QEvent::ShortcutOverride &&
        IsClipboardCommand(static_cast<QKeyEvent *>(event))) {
        // Accepting the override makes Qt deliver the key to this field as an ordinary press
        // instead of triggering the window's shortcut.
        event->accept();
        return true;
    }
    return QLineEdit::event(event);
}

// The order of the tests matters. Clipboard commands come first, since Shift+Delete can mean Cut
// and would otherwise count as a plain Delete, and the text box's keys come before the Ctrl test,
// which would refuse Ctrl+Z. What is left over is typed text.
void NumericEdit::keyPressEvent(QKeyEvent *event)
{
    // Once a key arrives, the click that gave the focus is over, so a later press inside the
    // selection is treated as such.
    m_pressGivesFocus = false;
    if (event->matches(QKeySequence::Copy)) {
        copy();
        return;
    }
    if (event->matches(QKeySequence::Cut)) {
        cutSelection();
        return;
    }
    if (IsPaste(event)) {
        CallReportingErrors([this] { pasteFrom(QClipboard::Clipboard); });
        return;
    }
    if (IsHandedOnKey(event)) {
        // Enter changes nothing here; Esc brings back the entry text. The
        // window sees both keys.
        if (event->key() == Qt::Key_Escape)
            restoreEntryText();
        // Ignoring the event passes it on to the parent, so a default button or a dialog's Esc
        // still works.
        event->ignore();
        return;
    }
    if (event->key() == Qt::Key_Backspace) {
        // Taken before the Ctrl test, so that Ctrl+Backspace reaches the text box too. On a
        // read-only field the key has no effect.
        if (!isReadOnly())
            QLineEdit::keyPressEvent(event);
        return;
    }
    if (IsTextBoxKey(event)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (IsControlCombination(event)) {
        event->ignore(); // a command this field does not offer
        return;
    }
    // One key event can carry several characters; each is judged against the text the one before
    // it left.
    for (const QChar typed : event->text())
        typeCharacter(typed);
}

void NumericEdit::keyReleaseEvent(QKeyEvent *event)
{
    QLineEdit::keyReleaseEvent(event);
    // The window gets the whole key stroke of the keys it is handed.
    if (IsHandedOnKey(event))
        event->ignore();
}

void NumericEdit::inputMethodEvent(QInputMethodEvent *event)
{
    // Only committed characters reach the text, each as if typed; a composition
    // in progress is not shown and replacements of surrounding text are refused.
    for (const QChar typed : event->commitString())
        typeCharacter(typed);
    event->accept();
}

void NumericEdit::enterAsTyped(const QString &characters)
{
    for (const QChar typed : characters)
        typeCharacter(typed);
}

void NumericEdit::typeCharacter(QChar typedKey)
{
    const Separators separators = CurrentSeparators();
    // The character that is judged and inserted is the one CharacterTyped returns, which may
    // differ from the key's own: it is given the widget locale's decimal point along with the
    // current separators.
    const QChar typed(
        CharacterTyped(typedKey.unicode(), ToFieldText(locale().decimalPoint()), separators));
    const QString current = text();
    const FieldText shown = ToFieldText(current);
    // Without a selection, selectionStart() is -1 and the length 0, and the rules receive them
    // like that.
    const FieldEditState state{shown, cursorPosition(), selectionStart(), selectionLength()};
    switch (DecideTyping(typed.unicode(), state, m_precision, separators)) {
    case TypingOutcome::Drop:
        return;
    case TypingOutcome::MoveBehindDecimal:
        // With "12,5" and a decimal comma, the comma is at index 2 and the caret goes to 3, so the
        // text stays as it is.
        setCursorPosition(static_cast<int>(current.indexOf(QChar(separators.decimal))) + 1);
        return;
    case TypingOutcome::ReplaceNextCharacter:
        // Selecting the character behind the caret makes the insert below overwrite it instead of
        // pushing it along.
        setSelection(state.caret, 1);
        break;
    case TypingOutcome::StartDecimal:
        // Puts a zero before the decimal separator, so with a decimal comma the field receives
        // "0,".
        if (!isReadOnly())
            insert(QString(u'0') + QChar(separators.decimal));
        return;
    case TypingOutcome::Take:
        break;
    }
    if (isReadOnly())
        return;
    // Backspace gets here as a character through enterAsTyped, and has to delete instead of being
    // inserted.
    if (typed == u'\b')
        backspace();
    else
        insert(QString(typed));
}

void NumericEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // Coming back from the field's own context menu is no new entry.
    if (event->reason() == Qt::PopupFocusReason)
        return;
    // Taken before anything can be typed. Esc only reads it, so pressing Esc again later in the
    // same visit brings back the same text.
    m_entryText = text();
    selectAll();
    // Qt sends this event before the mouse press that caused it. As everything has just been
    // selected, that press would otherwise count as one inside the selection, and mousePressEvent
    // would hold it back.
    m_pressGivesFocus = event->reason() == Qt::MouseFocusReason;
}

void NumericEdit::focusOutEvent(QFocusEvent *event)
{
    // The base class first, so that the focus change completes even when the
    // rewrite fails.
    QLineEdit::focusOutEvent(event);
    m_pressGivesFocus = false;
    // The release may go elsewhere once the focus is gone, and a flag left set would keep
    // swallowing mouse moves.
    m_pressedInsideSelection = false;
    if (event->reason() == Qt::PopupFocusReason)
        return;
    CallReportingErrors([this] { rewriteText(); });
}

void NumericEdit::rewriteText()
{
    const QString rewritten =
        ToQString(RewriteOnFocusLoss(ToFieldText(text()), m_precision, CurrentSeparators()));
    // setText clears the undo history and moves the caret, so a text already in standard form is
    // left alone.
    if (rewritten != text())
        setText(rewritten);
}

void NumericEdit::restoreEntryText()
{
    // A read-only field keeps its text, but Esc still selects all of it.
    if (!isReadOnly())
        replaceTextAsEdit(m_entryText);
    selectAll();
}

// Replaces the whole text as an edit of the user's, so that the text box's undo
// can take it back.
void NumericEdit::replaceTextAsEdit(const QString &newText)
{
    // An equal text adds no step to the undo history.
    if (newText == text())
        return;
    selectAll();
    insert(newText);
}

// Works out the whole new text first and then puts it in as one edit, so a refused paste changes
// neither text nor selection. A read-only field returns before the clipboard is read.
void NumericEdit::pasteFrom(QClipboard::Mode mode)
{
    if (isReadOnly())
        return;
    const QString pasted = ReadClipboardText(mode);
    const bool replacesSelection = hasSelectedText();
    // With characters 1 to 3 selected, start is 1 and replaced is 3; with only a caret at 4, they
    // are 4 and 0.
    const int start = replacesSelection ? selectionStart() : cursorPosition();
    const int replaced = replacesSelection ? selectionLength() : 0;
    const std::optional<PastedField> field =
        PasteIntoField(ToFieldText(text()), start, replaced, ToFieldText(pasted), m_precision,
                       CurrentSeparators());
    if (!field)
        return;
    replaceTextAsEdit(ToQString(field->text));
    // from and to are positions in the new text. A paste over a selection leaves the pasted part
    // selected, a paste at the caret puts the caret behind it.
    if (replacesSelection)
        setSelection(field->from, field->to - field->from);
    else
        setCursorPosition(field->to);
}

void NumericEdit::cutSelection()
{
    if (!hasSelectedText())
        return;
    // On a read-only field the selection is still copied, and deleteSelection then leaves the text
    // as it is.
    copy();
    deleteSelection();
}

void NumericEdit::deleteSelection()
{
    // Without a selection, del() would remove the character to the right of the caret, hence the
    // test.
    if (!isReadOnly() && hasSelectedText())
        del();
}

void NumericEdit::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createFieldContextMenu();
    // popup returns at once, so the menu cannot be deleted here and does so itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

// The text box's usual menu, with cut, paste and delete going through the
// field's own rules.
QMenu *NumericEdit::createFieldContextMenu()
{
    // Built anew for each opening, so the enabled states fit the moment. A read-only field gets
    // only Copy and Select All.
    auto *menu = new QMenu(this);
    const bool editable = !isReadOnly();
    const bool selected = hasSelectedText();
    if (editable) {
        QAction *undoAction =
            AddMenuAction(menu, MenuText(QLineEdit::tr("&Undo"), QKeySequence::Undo),
                          QStringLiteral("edit-undo"), isUndoAvailable());
        connect(undoAction, &QAction::triggered, this, &QLineEdit::undo);
        QAction *redoAction =
            AddMenuAction(menu, MenuText(QLineEdit::tr("&Redo"), QKeySequence::Redo),
                          QStringLiteral("edit-redo"), isRedoAvailable());
        connect(redoAction, &QAction::triggered, this, &QLineEdit::redo);
        menu->addSeparator();
        QAction *cutAction = AddMenuAction(menu, MenuText(QLineEdit::tr("Cu&t"), QKeySequence::Cut),
                                           QStringLiteral("edit-cut"), selected);
        connect(cutAction, &QAction::triggered, this, &NumericEdit::cutSelection);
    }
    QAction *copyAction = AddMenuAction(menu, MenuText(QLineEdit::tr("&Copy"), QKeySequence::Copy),
                                        QStringLiteral("edit-copy"), selected);
    connect(copyAction, &QAction::triggered, this, &QLineEdit::copy);
    if (editable) {
        QAction *pasteAction = AddMenuAction(
            menu, MenuText(QLineEdit::tr("&Paste"), QKeySequence::Paste),
            QStringLiteral("edit-paste"), ClipboardMayHoldText(QClipboard::Clipboard));
        connect(pasteAction, &QAction::triggered, this,
                [this] { CallReportingErrors([this] { pasteFrom(QClipboard::Clipboard); }); });
        QAction *deleteAction =
            AddMenuAction(menu, QLineEdit::tr("Delete"), QStringLiteral("edit-delete"), selected);
        connect(deleteAction, &QAction::triggered, this, &NumericEdit::deleteSelection);
    }
    menu->addSeparator();
    QAction *selectAllAction =
        AddMenuAction(menu, QLineEdit::tr("Select All"), QStringLiteral("edit-select-all"),
                      !text().isEmpty() && selectedText() != text());
    connect(selectAllAction, &QAction::triggered, this, &QLineEdit::selectAll);
    return menu;
}

bool NumericEdit::pressIsInsideSelection(const QPoint &position)
{
    if (!hasSelectedText())
        return false;
    const int boundary = cursorPositionAt(position);
    // Both ends count: with a selection from 2 to 5, the boundaries 2, 3, 4 and 5 are inside and 6
    // is not.
    return boundary >= selectionStart() && boundary <= selectionEnd();
}

bool NumericEdit::pressCompletesTripleClick(const QPoint &position) const
{
    // Mirrors the text box's own test, which selects the whole text.
    return m_doubleClickTime >= 0 && (position - m_doubleClickPosition).manhattanLength() <
                                         QGuiApplication::styleHints()->startDragDistance();
}

void NumericEdit::mousePressEvent(QMouseEvent *event)
{
    // Read and cleared in one step, so the exemption holds for a single press only.
    const bool pressGivesFocus = std::exchange(m_pressGivesFocus, false);
    const QPoint position = event->position().toPoint();
    // The position test has to come first, as it also rules out the -1 that stands for no double
    // click before the cast to unsigned. With an interval of 400 ms and a double click at 1000, a
    // press at 1300 completes the triple click and one at 1400 does not.
    const bool tripleClick =
        pressCompletesTripleClick(position) &&
        event->timestamp() - static_cast<quint64>(m_doubleClickTime) <
            static_cast<quint64>(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    // Used up by any press, so a fourth click does not select everything again.
    m_doubleClickTime = -1;
    if (event->button() == Qt::LeftButton && hasFocus() && !pressGivesFocus && !tripleClick &&
        pressIsInsideSelection(position)) {
        // The base class would drop the selection right away. Holding the press back keeps it
        // until the release, and moves in between do not start a new selection.
        m_pressedInsideSelection = true;
        event->accept();
        return;
    }
    QLineEdit::mousePressEvent(event);
}

void NumericEdit::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressedInsideSelection) {
        event->accept();
        return;
    }
    QLineEdit::mouseMoveEvent(event);
}

void NumericEdit::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_pressedInsideSelection) {
        m_pressedInsideSelection = false;
        // The caret goes where the button is let go, which also ends the selection.
        setCursorPosition(cursorPositionAt(event->position().toPoint()));
        event->accept();
        return;
    }
    if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
        // The X11 primary selection pastes where the middle press put the caret.
        if (!isReadOnly()) {
            // With a selection still standing, pasteFrom would replace it instead of inserting at
            // the caret.
            deselect();
            CallReportingErrors([this] { pasteFrom(QClipboard::Selection); });
        }
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void NumericEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    QLineEdit::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton) {
        // Qt sends this event in place of the second press, so the next mousePressEvent is the
        // possible third click.
        m_doubleClickTime = static_cast<qint64>(event->timestamp());
        m_doubleClickPosition = event->position().toPoint();
    }
}

void NumericEdit::dragEnterEvent(QDragEnterEvent *event)
{
    // The drag handlers refuse on their own, so even with setAcceptDrops(true) no dropped text
    // gets past the rules.
    event->ignore();
}

void NumericEdit::dragMoveEvent(QDragMoveEvent *event)
{
    event->ignore();
}

void NumericEdit::dropEvent(QDropEvent *event)
{
    event->ignore();
}

void NumericEdit::initStyleOption(QStyleOptionFrame *option) const
{
    // The base class sets the state first, so the flag can only be cleared after it. This affects
    // the painting alone; isReadOnly() keeps its answer.
    QLineEdit::initStyleOption(option);
    // Painted like the input fields in every style: some styles grey out a
    // read-only box.
    option->state &= ~QStyle::State_ReadOnly;
}

} // namespace varlo
