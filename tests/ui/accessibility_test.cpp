/*
 * Asks Qt's accessibility interfaces the questions a screen reader's bridge would ask and compares
 * the answers with what the calculator windows' fields show. Text questions run through a watchdog
 * thread, which ends the process if the GUI thread gets stuck, and each answer is held against a
 * small model of the field as a single number. Announcements are tested the other way round: a
 * recorder switches accessibility on, collects the events Qt sends out in one process-wide list,
 * and the tests read the notifications from it. The separators are process-wide too, so they are
 * set before the first test and put back by the test that changes them.
 */
#include "ui/Cilindric.h"
#include "ui/Conic.h"
#include "ui/NumericEdit.h"
#include "ui/ResultAnnouncement.h"

#include "calc/field_values.h"
#include "calculator_window_driver.h"
#include "test_app.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QLabel>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

using namespace varlo::testing;
using varlo::NumericEdit;

namespace
{

// Ends the test with the question's name when a question to the accessible
// interface does not come back: a loop on the GUI thread cannot be caught
// otherwise. The limit only tells a hang from an answer.
class HangWatch
{
public:
    HangWatch() : m_thread([this] { watch(); }) {}

    // The flag is set under the lock, so the watching thread cannot check it, find it false and
    // then miss the wake-up. The join has to finish here, before the mutex and condition variable
    // that thread uses are destroyed.
    ~HangWatch()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }

    // Runs the question on the calling thread and hands back its answer; the other thread only
    // keeps the time. There is one deadline and one question name, so questions must follow each
    // other and not nest.
    template <typename Question> auto ask(const QString &what, Question question)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_question = what.toStdString();
            m_deadline = std::chrono::steady_clock::now() + Limit;
            m_asking = true;
        }
        // Wakes the watching thread from its untimed wait, or makes it take up the new deadline if
        // it is still waiting for that of an earlier question.
        m_changed.notify_all();
        auto answer = question();
        {
            const std::lock_guard lock(m_mutex);
            // No wake-up is needed here: at the old deadline the watching thread finds nothing
            // being asked and goes back to its untimed wait.
            m_asking = false;
        }
        return answer;
    }

private:
    static constexpr std::chrono::seconds Limit{5};

    void watch()
    {
        std::unique_lock lock(m_mutex);
        while (!m_stop) {
            if (!m_asking) {
                m_changed.wait(lock);
                continue;
            }
            // The wait gives up the lock, so a timeout alone proves nothing. The question may have
            // been answered meanwhile, or a new one may have moved the deadline; only a question
            // still open past the current deadline counts as a hang.
            if (m_changed.wait_until(lock, m_deadline) == std::cv_status::timeout && m_asking &&
                std::chrono::steady_clock::now() >= m_deadline) {
                std::fprintf(stderr, "FAIL: no answer within %lld s: %s\n",
                             static_cast<long long>(Limit.count()), m_question.c_str());
                std::fflush(stderr);
                // Ends the process without running destructors or exit handlers, since the GUI
                // thread is still stuck in the question and could not take part in an orderly
                // shutdown. It need not flush streams, hence the flush before it.
                std::_Exit(EXIT_FAILURE);
            }
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::string m_question;
    std::chrono::steady_clock::time_point m_deadline;
    bool m_asking = false;
    bool m_stop = false;
    // Must stay the last member: members are built in the order of declaration, and the thread
    // begins to read the mutex and the flags as soon as it starts.
    std::thread m_thread;
};

// A piece of text with its half-open range. Comparison covers the text and both offsets, so the
// right word with wrong bounds still fails.
struct Piece {
    QString text;
    int start = 0;
    int end = 0;

    friend bool operator==(const Piece &, const Piece &) = default;
};

QString Describe(const Piece &piece)
{
    return QStringLiteral("'%1' [%2, %3)").arg(piece.text).arg(piece.start).arg(piece.end);
}

enum class Where { Before, At, After };

const char *WhereName(Where where)
{
    switch (where) {
    case Where::Before:
        return "before";
    case Where::At:
        return "at";
    case Where::After:
        return "after";
    }
    // Reached only by a value outside the enumerators. With no default in the switch, compilers
    // can warn when a new enumerator is not handled.
    return "";
}

// What a field owes: its text is one number, so one word, sentence, paragraph
// and line at every offset up to and including its end; a character exists
// only in front of the end. No such piece: empty, at the start of the text for
// "before", else at its end.
Piece ExpectedPiece(const QString &text, int offset, QAccessible::TextBoundaryType boundary,
                    Where where)
{
    // Numbers the pieces from 0 and picks one by index. For "180" and characters at offset 3,
    // "before" gives index 2, so "0" [2, 3), while "at" gives index 3, which does not exist, so an
    // empty piece at [3, 3). For words at offset 1, "before" gives index -1 and an empty piece at
    // [0, 0), "at" gives the whole text [0, 3) and "after" an empty piece at [3, 3).
    const auto length = static_cast<int>(text.size());
    const bool character = boundary == QAccessible::CharBoundary;
    const int at = character ? offset : 0;
    // An empty text has no pieces of any kind, so each question about it expects an empty piece at
    // [0, 0).
    const int count = character ? length : (length > 0 ? 1 : 0);
    const int index = where == Where::Before ? at - 1 : where == Where::At ? at : at + 1;
    if (index < 0 || index >= count)
        return where == Where::Before ? Piece{{}, 0, 0} : Piece{{}, length, length};
    if (character)
        return {text.mid(index, 1), index, index + 1};
    return {text, 0, length};
}

// Puts one question to the interface, which writes the bounds through the two pointers. They go in
// as 0, so an answer that leaves them unwritten fails wherever other bounds are expected.
Piece Ask(QAccessibleTextInterface *text, int offset, QAccessible::TextBoundaryType boundary,
          Where where)
{
    Piece piece;
    switch (where) {
    case Where::Before:
        piece.text = text->textBeforeOffset(offset, boundary, &piece.start, &piece.end);
        break;
    case Where::At:
        piece.text = text->textAtOffset(offset, boundary, &piece.start, &piece.end);
        break;
    case Where::After:
        piece.text = text->textAfterOffset(offset, boundary, &piece.start, &piece.end);
        break;
    }
    return piece;
}

// The names appear only in failure messages. The last entry sets no boundary at all and is
// expected to answer like a word or a line, with the whole text.
const std::pair<QAccessible::TextBoundaryType, const char *> Boundaries[] = {
    {QAccessible::CharBoundary, "character"},    {QAccessible::WordBoundary, "word"},
    {QAccessible::SentenceBoundary, "sentence"}, {QAccessible::ParagraphBoundary, "paragraph"},
    {QAccessible::LineBoundary, "line"},         {QAccessible::NoBoundary, "whole text"},
};

// Null if the object has no accessible interface or that interface offers no text. Qt keeps the
// interface in its own cache, so callers must not delete it.
QAccessibleTextInterface *TextOf(QObject *object)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(object);
    return accessible ? accessible->textInterface() : nullptr;
}

// Asks every question about the field's current text and compares the answers.
void CheckEveryTextQuestion(HangWatch &watch, NumericEdit *field)
{
    QAccessibleTextInterface *text = TextOf(field);
    // A failed check leaves only this function: the test is marked as failed, but the caller still
    // goes on to its next field.
    QVERIFY2(text, qPrintable(field->objectName()));
    const QString shown = field->text();
    QCOMPARE(text->characterCount(), shown.size());
    QCOMPARE(text->text(0, static_cast<int>(shown.size())), shown);
    // Goes one past the last character, because the caret can stand there. An empty field is still
    // asked once, at offset 0.
    for (int offset = 0; offset <= shown.size(); ++offset) {
        // One run of plain text over the whole text: a screen reader speaks a
        // line as far as the runs reach, and runs that stop short of the end
        // made Orca say "368." for 368.4.
        int runStart = -1;
        // Both bounds start at -1, a value never expected, so an answer that does not write them
        // cannot pass as a run starting at 0.
        int runEnd = -1;
        QCOMPARE(text->attributes(offset, &runStart, &runEnd), QString());
        QCOMPARE(std::pair(runStart, runEnd), std::pair(0, static_cast<int>(shown.size())));
        for (const auto &entry : Boundaries) {
            const QAccessible::TextBoundaryType boundary = entry.first;
            const char *const boundaryName = entry.second;
            for (const Where where : {Where::Before, Where::At, Where::After}) {
                // Built before asking, because the watchdog can print only what it was given
                // beforehand. It reads, for example, "packEdit '180.0': word before offset 2".
                const QString question =
                    QStringLiteral("%1 '%2': %3 %4 offset %5")
                        .arg(field->objectName(), shown, QLatin1String(boundaryName),
                             QLatin1String(WhereName(where)))
                        .arg(offset);
                const Piece answer =
                    watch.ask(question, [&] { return Ask(text, offset, boundary, where); });
                QVERIFY2(answer == ExpectedPiece(shown, offset, boundary, where),
                         qPrintable(question + QStringLiteral(": got ") + Describe(answer)));
            }
        }
    }
}

// Checks the fields in three states: as the window opens, right after typing into each input, and
// after the calculation. The inputs and values are paired by index, so the two lists must have the
// same order and length.
template <typename Window>
void CheckEveryFieldOfWindow(HangWatch &watch, const QStringList &inputs, const QStringList &values)
{
    Window window;
    QVERIFY(ShowActive(window));
    const QList<NumericEdit *> fields = window.template findChildren<NumericEdit *>();
    // The inputs and one more, the result field. A field added to the window without being listed
    // fails here.
    QCOMPARE(fields.size(), inputs.size() + 1);
    for (NumericEdit *field : fields)
        CheckEveryTextQuestion(watch, field);
    // The caret at the end of text just typed, as after typing 180.
    for (qsizetype i = 0; i < inputs.size(); ++i) {
        // Asked before the next field is typed into, while this one still holds the text as typed:
        // 180 becomes 180.0 once the focus has moved.
        TypeInto(window, inputs[i], values[i]);
        CheckEveryTextQuestion(watch, Field(window, inputs[i]));
    }
    // Now the result field has a text of its own to be asked about, and the inputs are asked again
    // after the focus has left them.
    ClickEquals(window);
    for (NumericEdit *field : fields)
        CheckEveryTextQuestion(watch, field);
}

// What the windows tell assistive technology, as Qt hands it to the bridge.
struct Told {
    QAccessible::Event type;
    QAccessible::Role role;
    QString name;
    // Borrowed, not owned: usable only while the object that sent the event is alive.
    QObject *object;
};

// Qt takes a plain function as update handler, which cannot carry a recorder with it, so the list
// is shared by the whole process. Only one recorder may live at a time.
std::vector<Told> &ToldEvents()
{
    static std::vector<Told> told;
    return told;
}

// Role and name are read at once and stored by value, since the event ends with this call and the
// object may change later. An event without an accessible interface is kept with no role and an
// empty name.
void RecordTold(QAccessibleEvent *event)
{
    QAccessibleInterface *accessible = event->accessibleInterface();
    ToldEvents().push_back({event->type(), accessible ? accessible->role() : QAccessible::NoRole,
                            accessible ? accessible->text(QAccessible::Name) : QString(),
                            event->object()});
}

// Records what the windows tell assistive technology while it lives.
class ToldRecorder
{
public:
    // The handler is installed before accessibility is switched on, so nothing told from then on
    // is missed. Clearing first removes what an earlier recorder left behind.
    ToldRecorder()
    {
        ToldEvents().clear();
        QAccessible::installUpdateHandler(RecordTold);
        Platform()->setActive(true);
    }
    // Undoes the constructor in reverse order. The recorded events stay in the list until the next
    // recorder clears it.
    ~ToldRecorder()
    {
        Platform()->setActive(false);
        QAccessible::installUpdateHandler(nullptr);
    }

    // A copy going out of scope would switch accessibility off and remove the handler while the
    // first recorder was still in use.
    ToldRecorder(const ToldRecorder &) = delete;
    ToldRecorder &operator=(const ToldRecorder &) = delete;

    // The names of the notifications shown, in order.
    static QStringList notificationsShown()
    {
        QStringList shown;
        for (const Told &told : ToldEvents()) {
            // Other events, such as a change of focus or value, are in the list as well and are
            // passed over here.
            if (told.type == QAccessible::ObjectShow && told.role == QAccessible::Notification)
                shown << told.name;
        }
        return shown;
    }

private:
    // As a screen reader's bridge would be; Qt tells nothing while none is.
    static QPlatformAccessibility *Platform()
    {
        QPlatformAccessibility *platform =
            QGuiApplicationPrivate::platformIntegration()->accessibility();
        // Ends the test program, so the callers can use the pointer without checking it.
        if (platform == nullptr)
            qFatal("no accessibility on this platform");
        return platform;
    }
};

// Object names of a field and of its label, not the caption a user reads.
struct FieldCaption {
    const char *field;
    const char *label;
};

// Checks the relation from both ends: the field must name its label, and the label must name its
// field. The window need not be shown for that.
template <typename Window> void CheckLabelsAreRelated(std::initializer_list<FieldCaption> rows)
{
    Window window;
    for (const FieldCaption &row : rows) {
        QAccessibleInterface *field =
            QAccessible::queryAccessibleInterface(Field(window, row.field));
        const auto *label = window.template findChild<QLabel *>(QLatin1String(row.label));
        QVERIFY(label);
        const auto labelledBy = field->relations(QAccessible::Label);
        // Exactly one label is required, which also makes the first() below valid.
        QVERIFY2(labelledBy.size() == 1, row.field);
        QCOMPARE(labelledBy.first().first->object(), label);
        // The query takes a pointer to a non-const object; the label itself is not changed.
        QAccessibleInterface *labelAccessible =
            QAccessible::queryAccessibleInterface(const_cast<QLabel *>(label));
        const auto labelFor = labelAccessible->relations(QAccessible::Labelled);
        QVERIFY2(labelFor.size() == 1, row.label);
        QCOMPARE(labelFor.first().first->object(), Field(window, row.field));
    }
}

template <typename Window> void CheckModalState()
{
    Window window;
    QAccessibleInterface *dialog = QAccessible::queryAccessibleInterface(&window);
    QCOMPARE(dialog->role(), QAccessible::Dialog);
    // Shows the dialog as a modal one and returns at once, whereas exec() would wait here until
    // the dialog was closed.
    window.open();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(dialog->state().modal);
    window.close();
    // Closed first, because Qt applies a change of modality only to a window that is not visible.
    // The second answer shows that the state is read anew and not fixed to modal.
    window.setModal(false);
    QVERIFY(!dialog->state().modal);
}

} // namespace

// Qt Test runs the private slots in the order of declaration, with initTestCase first, and a slot
// ending in _data supplies the rows for the test of the same name.
class AccessibilityTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void everyFieldAnswersEveryTextQuestion();
    void unusualTextsAnswerEveryTextQuestion_data();
    void unusualTextsAnswerEveryTextQuestion();
    void caretAndSelectionAreTheFields();
    void stateTellsEditableFromReadOnly();
    void editingGoesThroughTheTypingRules();
    void characterPlacesMatchTheText();

    void labelsAreRelatedToTheirFields();
    void calculatorsAreModalDialogs();
    void outcomesAreAnnouncedWithoutMovingTheFocus();
    void conicalOutcomeIsAnnouncedToo();

private:
    // Created in initTestCase and shared by the tests, so a single watching thread serves the
    // whole run.
    std::unique_ptr<HangWatch> m_watch;
};

void AccessibilityTest::initTestCase()
{
    // Fixes the decimal point and the thousands comma, so the expected texts do not depend on the
    // machine's locale.
    varlo::SetCurrentSeparators(varlo::Separators{u'.', u','});
    m_watch = std::make_unique<HangWatch>();
}

void AccessibilityTest::everyFieldAnswersEveryTextQuestion()
{
    CheckEveryFieldOfWindow<varlo::TCilindricForm>(*m_watch, CilindricInputs.fields,
                                                   CilindricInputs.example);
    CheckEveryFieldOfWindow<varlo::TConicForm>(*m_watch, ConicInputs.fields, ConicInputs.example);
}

void AccessibilityTest::unusualTextsAnswerEveryTextQuestion_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("one digit") << "7";
    QTest::newRow("separator first") << ".5";
    QTest::newRow("thousands") << "1,234.5";
    QTest::newRow("pasted negative") << "-5.0";
    // The costliest row: 41 offsets with six boundaries and three directions make 738 questions.
    QTest::newRow("long") << QString(40, u'9');
}

void AccessibilityTest::unusualTextsAnswerEveryTextQuestion()
{
    QFETCH(QString, text);
    NumericEdit field;
    // A field made on its own has no name, and the failure messages begin with it.
    field.setObjectName(QStringLiteral("field"));
    field.setText(text);
    CheckEveryTextQuestion(*m_watch, &field);
}

void AccessibilityTest::caretAndSelectionAreTheFields()
{
    varlo::TCilindricForm window;
    QVERIFY(ShowActive(window));
    TypeInto(window, QStringLiteral("packEdit"), QStringLiteral("180"));
    // The focus goes away and comes back, so that 180 is shown as 180.0 and the return by Tab
    // selects it.
    Field(window, "dyeEdit")->setFocus(Qt::TabFocusReason);
    NumericEdit *field = Field(window, "packEdit");
    field->setFocus(Qt::TabFocusReason);
    QCOMPARE(field->text(), QStringLiteral("180.0"));
    QAccessibleTextInterface *text = TextOf(field);

    // The focus selects the whole text, with the caret at its end.
    int start = 0;
    int end = 0;
    QCOMPARE(text->selectionCount(), 1);
    text->selection(0, &start, &end);
    // "180.0" has five characters, so the whole text is [0, 5).
    QCOMPARE(std::pair(start, end), std::pair(0, 5));
    QCOMPARE(text->cursorPosition(), 5);

    // Offsets 1 and 2 of "180.0" are "8" and "0"; the end, 3, is not included.
    text->setSelection(0, 1, 3);
    QCOMPARE(field->selectedText(), QStringLiteral("80"));
    text->removeSelection(0);
    QVERIFY(!field->hasSelectedText());
    QCOMPARE(text->selectionCount(), 0);
    // Without a selection both bounds are -1, which cannot be mistaken for an empty selection at
    // the start of the text.
    text->selection(0, &start, &end);
    QCOMPARE(std::pair(start, end), std::pair(-1, -1));
    text->setCursorPosition(2);
    QCOMPARE(field->cursorPosition(), 2);
    // The end, 9, lies beyond the five characters and is cut back to the end of the text.
    // Selecting must not alter the text.
    text->addSelection(0, 9);
    QCOMPARE(field->selectedText(), QStringLiteral("180.0"));
    QCOMPARE(field->text(), QStringLiteral("180.0"));
}

void AccessibilityTest::stateTellsEditableFromReadOnly()
{
    varlo::TCilindricForm window;
    QVERIFY(ShowActive(window));
    QAccessibleInterface *input = QAccessible::queryAccessibleInterface(Field(window, "packEdit"));
    QAccessibleInterface *result =
        QAccessible::queryAccessibleInterface(Field(window, ResultField));
    QCOMPARE(input->role(), QAccessible::EditableText);
    QCOMPARE(result->role(), QAccessible::EditableText);
    QVERIFY(input->state().editable);
    QVERIFY(!input->state().readOnly);
    QVERIFY(input->editableTextInterface());
    QVERIFY(result->state().readOnly);
    QVERIFY(!result->state().editable);
    // A read-only field offers no interface for editing, but its text can still be read.
    QVERIFY(!result->editableTextInterface());
    QVERIFY(result->textInterface());

    // The interfaces were fetched before anything was typed, so the values below show that they
    // follow the field and do not keep an early copy.
    TypeInputs(window, CilindricInputs.fields, CilindricInputs.example);
    ClickEquals(window);
    QCOMPARE(result->text(QAccessible::Value), QStringLiteral("368.4"));
    QCOMPARE(input->text(QAccessible::Value), QStringLiteral("180.0"));
}

void AccessibilityTest::editingGoesThroughTheTypingRules()
{
    NumericEdit field;
    QAccessibleEditableTextInterface *edit =
        QAccessible::queryAccessibleInterface(&field)->editableTextInterface();
    QVERIFY(edit);
    // The letter, the minus sign and the space are dropped and the digits around them kept, so the
    // rest of the insertion is not lost.
    edit->insertText(0, QStringLiteral("1a2-3 4"));
    QCOMPARE(field.text(), QStringLiteral("1234"));
    // A separator may be put in with three digits behind it; the limit on decimals tested next
    // applies to typing at the end.
    edit->insertText(1, QStringLiteral("."));
    QCOMPARE(field.text(), QStringLiteral("1.234"));
    // Behind the decimal separator only one decimal may be typed at the end.
    field.setText(QStringLiteral("12.3"));
    edit->insertText(4, QStringLiteral("7"));
    QCOMPARE(field.text(), QStringLiteral("12.3"));
    // Replaces [0, 2), the "12" of "12.3", and the next step deletes [2, 4), the ".3" of "45.3".
    edit->replaceText(0, 2, QStringLiteral("45"));
    QCOMPARE(field.text(), QStringLiteral("45.3"));
    edit->deleteText(2, 4);
    QCOMPARE(field.text(), QStringLiteral("45"));
}

void AccessibilityTest::characterPlacesMatchTheText()
{
    varlo::TCilindricForm window;
    QVERIFY(ShowActive(window));
    TypeInto(window, QStringLiteral("packEdit"), QStringLiteral("180"));
    NumericEdit *field = Field(window, "packEdit");
    QAccessibleTextInterface *text = TextOf(field);
    // In screen coordinates, as the interface gives its character places.
    const QRect box(field->mapToGlobal(QPoint(0, 0)), field->size());
    QRect previous;
    // Three offsets for the three characters of "180"; the focus has not left the field, so no
    // decimal has been added.
    for (int offset = 0; offset < 3; ++offset) {
        const QRect place = text->characterRect(offset);
        QVERIFY2(box.contains(place),
                 qPrintable(QStringLiteral("%1: %2,%3 %4x%5 outside %6,%7 %8x%9")
                                .arg(offset)
                                .arg(place.x())
                                .arg(place.y())
                                .arg(place.width())
                                .arg(place.height())
                                .arg(box.x())
                                .arg(box.y())
                                .arg(box.width())
                                .arg(box.height())));
        // QRect's right() is the last pixel inside, so the next character should start one further
        // on. A place with left 10 and width 7 ends at 16; the next may start at 16, 17 or 18,
        // which leaves a pixel for rounding.
        if (offset > 0)
            QVERIFY(qAbs(place.left() - (previous.right() + 1)) <= 1);
        QCOMPARE(text->offsetAtPoint(place.center()), offset);
        previous = place;
    }
    // A point outside the field belongs to no character.
    QCOMPARE(text->offsetAtPoint(box.topLeft() - QPoint(5, 5)), -1);
}

void AccessibilityTest::labelsAreRelatedToTheirFields()
{
    CheckLabelsAreRelated<varlo::TCilindricForm>({{"packEdit", "Label1"},
                                                  {"dyeEdit", "Label2"},
                                                  {"travEdit", "Label3"},
                                                  {"yarnEdit", "Label4"},
                                                  {"densEdit", "Label5"}});
    CheckLabelsAreRelated<varlo::TConicForm>({{"maxpackEdit", "Label1"},
                                              {"minpackEdit", "Label2"},
                                              {"travEdit", "Label3"},
                                              {"maxdiamEdit", "Label11"},
                                              {"mindiamEdit", "Label12"},
                                              {"yarnEdit", "Label4"},
                                              {"densEdit", "Label5"}});
}

void AccessibilityTest::calculatorsAreModalDialogs()
{
    CheckModalState<varlo::TCilindricForm>();
    CheckModalState<varlo::TConicForm>();
}

void AccessibilityTest::outcomesAreAnnouncedWithoutMovingTheFocus()
{
    varlo::TCilindricForm window;
    QVERIFY(ShowActive(window));
    TypeInputs(window, CilindricInputs.fields, CilindricInputs.example);
    // Started after the typing, so only what follows the first click is recorded. Being declared
    // after the window, it is destroyed first and stops recording before the window goes.
    const ToldRecorder recorder;
    ClickEquals(window);
    QCOMPARE(recorder.notificationsShown(),
             QStringList{"Average winding density 368.4 grams per cubic decimetre"});
    QCOMPARE(FocusName(), QStringLiteral("calcButton"));
    QCOMPARE(Text(window, ResultField), QStringLiteral("368.4"));

    // The notification is the window's and has no place on the screen.
    const Told shown = ToldEvents().back();
    // Taking the last recorded event relies on the notification being the last thing the click
    // tells.
    QAccessibleInterface *notification = QAccessible::queryAccessibleInterface(shown.object);
    QCOMPARE(notification->parent(), QAccessible::queryAccessibleInterface(&window));
    QVERIFY(notification->rect().isEmpty());
    // A window that has announced nothing has the same number of child widgets, so the
    // notification has not added one.
    QCOMPARE(window.findChildren<QWidget *>().size(),
             varlo::TCilindricForm().findChildren<QWidget *>().size());

    // The same outcome twice is told twice; no result is told with its reason.
    ClickEquals(window);
    // The yarn weight goes first and is given as the reason. Once the second field is empty too,
    // "no room for yarn" takes its place, so the order of erasing decides which reasons are told.
    EraseByKeyboard(window, "yarnEdit");
    ClickEquals(window);
    EraseByKeyboard(window, "travEdit");
    ClickEquals(window);
    ClickEquals(window);
    QCOMPARE(recorder.notificationsShown(),
             QStringList({"Average winding density 368.4 grams per cubic decimetre",
                          "Average winding density 368.4 grams per cubic decimetre",
                          "No result: no yarn weight", "No result: no room for yarn",
                          "No result: no room for yarn"}));
    QCOMPARE(FocusName(), QStringLiteral("calcButton"));
    QCOMPARE(Text(window, ResultField), QString());
}

void AccessibilityTest::conicalOutcomeIsAnnouncedToo()
{
    varlo::SetCurrentSeparators(varlo::Separators{u',', u'.'});
    varlo::TConicForm window;
    QVERIFY(ShowActive(window));
    QStringList commaExample = ConicInputs.example;
    TypeInputs(window, ConicInputs.fields, commaExample);
    const ToldRecorder recorder;
    ClickEquals(window);
    // Put back before the comparison, because a failed QCOMPARE returns at once and would leave
    // the comma as decimal separator for the rest of the process.
    varlo::SetCurrentSeparators(varlo::Separators{u'.', u','});
    // The density as the field shows it, in the user's separators.
    QCOMPARE(recorder.notificationsShown(),
             QStringList{"Average winding density 444,3 grams per cubic decimetre"});
}

VARLO_TEST_APP_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
