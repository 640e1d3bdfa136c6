#include "ui/NumericEditAccessible.h"

#include "ui/NumericEdit.h"

#include <QAccessible>
#include <QFontMetrics>

#include <algorithm>
#include <vector>

namespace varlo
{

namespace
{

struct TextRange {
    int start = 0;
    int end = 0;
};

// Word pieces as screen readers step through them: a run of other characters
// with the spaces behind it. A field's text is a number without spaces, so it
// is a single word.
std::vector<TextRange> WordPieces(const QString &text)
{
    std::vector<TextRange> pieces;
    const auto length = static_cast<int>(text.size());
    int start = 0;
    while (start < length) {
        int end = start;
        while (end < length && !text.at(end).isSpace())
            ++end;
        while (end < length && text.at(end).isSpace())
            ++end;
        pieces.push_back({start, end});
        start = end;
    }
    return pieces;
}

// The pieces of `text` for one kind of boundary, in order, together covering
// the whole text. A field holds one line, so its one sentence, paragraph and
// line are the whole text.
std::vector<TextRange> Pieces(const QString &text, QAccessible::TextBoundaryType boundary)
{
    const auto length = static_cast<int>(text.size());
    std::vector<TextRange> pieces;
    switch (boundary) {
    case QAccessible::CharBoundary:
        for (int i = 0; i < length; ++i)
            pieces.push_back({i, i + 1});
        break;
    case QAccessible::WordBoundary:
        pieces = WordPieces(text);
        break;
    case QAccessible::SentenceBoundary:
    case QAccessible::ParagraphBoundary:
    case QAccessible::LineBoundary:
    case QAccessible::NoBoundary:
        if (length > 0)
            pieces.push_back({0, length});
        break;
    }
    return pieces;
}

// The index of the piece the caret at `offset` stands in. At the end of the
// text the caret stands at the end of the last word, line or sentence, but
// behind every character: there it is pieces.size().
std::size_t PieceAt(const std::vector<TextRange> &pieces, int offset,
                    QAccessible::TextBoundaryType boundary)
{
    const auto found = std::find_if(pieces.begin(), pieces.end(), [offset](TextRange piece) {
        return piece.start <= offset && offset < piece.end;
    });
    if (found != pieces.end())
        return static_cast<std::size_t>(found - pieces.begin());
    if (boundary != QAccessible::CharBoundary && !pieces.empty())
        return pieces.size() - 1;
    return pieces.size();
}

enum class Neighbour { Before, At, After };

// One answer to "the text before / at / after this offset": the piece and its
// range. Where there is no such piece the answer is empty, at the start of the
// text when asked for what lies before, at its end otherwise, as GTK's text
// boxes answer; -1 for both ends where the offset lies outside the text.
QString PieceNear(const QString &text, int offset, QAccessible::TextBoundaryType boundary,
                  Neighbour which, int *startOffset, int *endOffset)
{
    const auto length = static_cast<int>(text.size());
    if (offset < 0 || offset > length) {
        *startOffset = *endOffset = -1;
        return {};
    }
    const std::vector<TextRange> pieces = Pieces(text, boundary);
    const std::size_t at = PieceAt(pieces, offset, boundary);
    std::size_t index = at;
    if (which == Neighbour::Before)
        index = at == 0 ? pieces.size() : at - 1;
    else if (which == Neighbour::After)
        index = at + 1;
    if (index >= pieces.size()) {
        *startOffset = *endOffset = which == Neighbour::Before ? 0 : length;
        return {};
    }
    const TextRange piece = pieces[index];
    *startOffset = piece.start;
    *endOffset = piece.end;
    return text.mid(piece.start, piece.end - piece.start);
}

QAccessibleInterface *NumericEditAccessibleFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String(NumericEdit::staticMetaObject.className()))
        return new NumericEditAccessible(static_cast<NumericEdit *>(object));
    return nullptr;
}

} // namespace

NumericEditAccessible::NumericEditAccessible(NumericEdit *field)
    : QAccessibleWidget(field, QAccessible::EditableText)
{
}

NumericEdit *NumericEditAccessible::field() const
{
    return static_cast<NumericEdit *>(widget());
}

void *NumericEditAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    if (type == QAccessible::EditableTextInterface)
        return field()->isReadOnly() ? nullptr
                                     : static_cast<QAccessibleEditableTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State NumericEditAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = field()->isReadOnly();
    state.editable = !state.readOnly;
    state.selectableText = true;
    return state;
}

QString NumericEditAccessible::text(QAccessible::Text kind) const
{
    if (kind == QAccessible::Value)
        return field()->text();
    return QAccessibleWidget::text(kind);
}

void NumericEditAccessible::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = -1;
    if (selectionIndex != 0 || !field()->hasSelectedText())
        return;
    *startOffset = field()->selectionStart();
    *endOffset = field()->selectionEnd();
}

int NumericEditAccessible::selectionCount() const
{
    return field()->hasSelectedText() ? 1 : 0;
}

void NumericEditAccessible::addSelection(int startOffset, int endOffset)
{
    setSelection(0, startOffset, endOffset);
}

void NumericEditAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0)
        field()->deselect();
}

void NumericEditAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex != 0)
        return;
    const int length = characterCount();
    const int start = std::clamp(startOffset, 0, length);
    const int end = std::clamp(endOffset, 0, length);
    if (start == end)
        field()->setCursorPosition(start);
    else
        field()->setSelection(start, end - start);
}

int NumericEditAccessible::cursorPosition() const
{
    return field()->cursorPosition();
}

void NumericEditAccessible::setCursorPosition(int position)
{
    field()->setCursorPosition(std::clamp(position, 0, characterCount()));
}

QString NumericEditAccessible::text(int startOffset, int endOffset) const
{
    const QString shown = field()->text();
    const auto length = static_cast<int>(shown.size());
    const int start = std::clamp(startOffset, 0, length);
    const int end = std::clamp(endOffset < 0 ? length : endOffset, start, length);
    return shown.mid(start, end - start);
}

QString NumericEditAccessible::textBeforeOffset(int offset,
                                                QAccessible::TextBoundaryType boundaryType,
                                                int *startOffset, int *endOffset) const
{
    return PieceNear(field()->text(), offset, boundaryType, Neighbour::Before, startOffset,
                     endOffset);
}

QString NumericEditAccessible::textAfterOffset(int offset,
                                               QAccessible::TextBoundaryType boundaryType,
                                               int *startOffset, int *endOffset) const
{
    return PieceNear(field()->text(), offset, boundaryType, Neighbour::After, startOffset,
                     endOffset);
}

QString NumericEditAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                            int *startOffset, int *endOffset) const
{
    return PieceNear(field()->text(), offset, boundaryType, Neighbour::At, startOffset, endOffset);
}

int NumericEditAccessible::characterCount() const
{
    return static_cast<int>(field()->text().size());
}

// Measured from the caret, whose place the text box tells (the caret line
// stands in the middle of the rectangle it reports): the text is one plain run
// in the field's font.
QRect NumericEditAccessible::characterRect(int offset) const
{
    const QString shown = field()->text();
    if (offset < 0 || offset > shown.size())
        return {};
    const QFontMetrics metrics(field()->font());
    const QRect caret = field()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const int caretPosition = field()->cursorPosition();
    const int caretX = caret.left() + caret.width() / 2;
    const int left = caretX - metrics.horizontalAdvance(shown.left(caretPosition)) +
                     metrics.horizontalAdvance(shown.left(offset));
    const int width = offset < shown.size() ? metrics.horizontalAdvance(shown.at(offset)) : 0;
    const QRect local(left, caret.top(), std::max(width, 1), caret.height());
    return QRect(field()->mapToGlobal(local.topLeft()), local.size());
}

int NumericEditAccessible::offsetAtPoint(const QPoint &point) const
{
    const int length = characterCount();
    for (int offset = 0; offset < length; ++offset) {
        if (characterRect(offset).contains(point))
            return offset;
    }
    return -1;
}

void NumericEditAccessible::scrollToSubstring(int, int)
{
    // The text box keeps its caret in view; a field's number is short.
}

QString NumericEditAccessible::attributes(int offset, int *startOffset, int *endOffset) const
{
    const int length = characterCount();
    if (offset < 0 || offset > length) {
        *startOffset = *endOffset = -1;
        return {};
    }
    // One plain run: no attributes anywhere.
    *startOffset = 0;
    *endOffset = length;
    return {};
}

void NumericEditAccessible::deleteText(int startOffset, int endOffset)
{
    if (field()->isReadOnly() || endOffset <= startOffset)
        return;
    setSelection(0, startOffset, endOffset);
    field()->enterAsTyped(QString(u'\b'));
}

void NumericEditAccessible::insertText(int offset, const QString &text)
{
    if (field()->isReadOnly())
        return;
    setCursorPosition(offset);
    field()->enterAsTyped(text);
}

void NumericEditAccessible::replaceText(int startOffset, int endOffset, const QString &text)
{
    if (field()->isReadOnly())
        return;
    if (text.isEmpty()) {
        deleteText(startOffset, endOffset);
        return;
    }
    if (endOffset <= startOffset) {
        insertText(startOffset, text);
        return;
    }
    setSelection(0, startOffset, endOffset);
    field()->enterAsTyped(text);
}

void InstallNumericEditAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(NumericEditAccessibleFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace varlo
