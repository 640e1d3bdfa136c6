/*
 * Decides how a number field reacts to a keystroke, a paste and the loss of focus. No state is
 * kept here: the caller passes in text, caret and selection and applies the result. DecideTyping
 * knows only the separators in use, so a locale's own decimal symbol has to pass through
 * CharacterTyped first or it is dropped. Keystrokes are judged on the text before the change,
 * pastes on the combined text, which RewriteOnFocusLoss then puts into standard form.
 */
#include "calc/field_entry.h"

#include "calc/errors.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace varlo
{

namespace
{

bool IsAsciiDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

bool IsCommaOrPoint(char16_t c)
{
    return c == u',' || c == u'.';
}

// Index of the first `c` in `text`, -1 when there is none.
long IndexOf(FieldTextView text, char16_t c)
{
    const std::size_t index = text.find(c);
    return index == FieldTextView::npos ? -1 : static_cast<long>(index);
}

} // namespace

// With precision 2, "1.25" is full at carets 2 to 4; at caret 1 a digit would still join the
// integer part. A text without the separator is never full.
bool DecimalsFullAtCaret(FieldTextView text, int caret, int precision, char16_t decimal)
{
    const long index = IndexOf(text, decimal);
    if (index < 0)
        return false;
    const auto length = static_cast<long>(text.size());
    const long separatorPosition = index + 1; // counted from 1
    return caret >= separatorPosition && length - caret <= precision &&
           length - separatorPosition >= precision;
}

// Positions of characters count from 1. The caret is measured against each
// separator in turn and only shifted by the separators it lies behind, so a
// separator is accepted only where the smallest distance found is exactly three.
bool SeparatorSpacingAllows(FieldTextView text, int caret, char16_t thousands)
{
    long c = caret;
    auto smallest = static_cast<long>(text.size());
    FieldTextView rest = text;
    for (long index = IndexOf(rest, thousands); index >= 0; index = IndexOf(rest, thousands)) {
        const long position = index + 1;
        const long distance = std::abs(position - c);
        smallest = std::min(smallest, distance);
        if (distance < 3)
            return false;
        // Positions restart behind each separator, so the caret must move along with them. For
        // "1,234,567" and caret 9 the distances are 7 and then 3, which is accepted; caret 8 gives
        // 6 and then 2, which is refused.
        if (c > position)
            c -= position;
        rest.remove_prefix(static_cast<std::size_t>(position));
    }
    return smallest <= 3;
}

char16_t CharacterTyped(char16_t typed, FieldTextView localeDecimalSymbol,
                        const Separators &separators)
{
    // A symbol that also serves as the thousands separator keeps that role and is not turned into
    // a decimal separator.
    if (localeDecimalSymbol.size() == 1 && typed == localeDecimalSymbol.front() &&
        typed != separators.thousands)
        return separators.decimal;
    return typed;
}

// The tests run from refusal to acceptance, and Backspace passes them all to reach Take. A
// thousands separator other than comma or point, such as a space, can be pasted over only as
// refused text and is dropped when typed.
TypingOutcome DecideTyping(char16_t typed, const FieldEditState &state, int precision,
                           const Separators &separators)
{
    const char16_t decimal = separators.decimal;
    const char16_t thousands = separators.thousands;
    const bool backspace = typed == u'\b';

    // Enter, the minus sign, commas and points that are no separator here,
    // letters, spaces, other punctuation and control characters.
    if (!backspace && !IsAsciiDigit(typed) && !IsCommaOrPoint(typed))
        return TypingOutcome::Drop;
    if (IsCommaOrPoint(typed) && typed != decimal && typed != thousands)
        return TypingOutcome::Drop;

    if (typed == decimal) {
        const long existing = IndexOf(state.text, decimal);
        // A selected separator is about to be overwritten, so a new one may take its place. The
        // index -1 for "none" cannot match, as a selection starts at 0 or later.
        const bool selectionHoldsIt = existing >= state.selectionStart &&
                                      existing < state.selectionStart + state.selectionLength;
        if (existing >= 0 && !selectionHoldsIt)
            return TypingOutcome::MoveBehindDecimal;
    }
    if ((typed == decimal || typed == thousands) && IndexOf(state.text, thousands) >= 0) {
        const int measuredFrom = state.selectionLength > 0 ? state.selectionStart : state.caret;
        if (!SeparatorSpacingAllows(state.text, measuredFrom, thousands))
            return TypingOutcome::Drop;
    }
    if (IsAsciiDigit(typed) && state.selectionLength == 0 &&
        DecimalsFullAtCaret(state.text, state.caret, precision, decimal)) {
        // In "1.25" with precision 2, a digit typed at caret 2 overwrites the 2, while at caret 4
        // nothing is left to overwrite.
        return static_cast<std::size_t>(state.caret) == state.text.size()
                   ? TypingOutcome::Drop
                   : TypingOutcome::ReplaceNextCharacter;
    }
    if (typed == decimal && state.text.empty() && state.caret == 0)
        return TypingOutcome::StartDecimal;
    return TypingOutcome::Take;
}

std::optional<PastedField> PasteIntoField(FieldTextView current, int start, int replaced,
                                          FieldTextView pasted, int precision,
                                          const Separators &separators)
{
    if (pasted.empty())
        return std::nullopt;
    // Both bounds are clamped to the text, because substr throws when its start lies beyond the
    // end.
    const auto head = std::min(static_cast<std::size_t>(std::max(start, 0)), current.size());
    const auto tail =
        std::min(head + static_cast<std::size_t>(std::max(replaced, 0)), current.size());
    FieldText combined(current.substr(0, head));
    combined += pasted;
    combined += current.substr(tail);
    // The combined text is tested, since a harmless piece can spoil the whole: ".2" pasted behind
    // "1.5" brings a second decimal separator. A lone "-" passes and is rewritten as zero.
    if (!IsDecimalText(combined, separators))
        return std::nullopt;
    PastedField field{RewriteOnFocusLoss(combined, precision, separators)};
    const auto length = static_cast<long>(field.text.size());
    // Rewriting can shorten the text, so both ends are capped. Pasting "7" behind "12.50" with
    // precision 2 gives "12.51", and both ends become 5.
    field.from = static_cast<int>(std::min<long>(start, length));
    field.to = static_cast<int>(
        std::min<long>(static_cast<long>(start) + static_cast<long>(pasted.size()), length));
    return field;
}

// Going through a number drops thousands separators and fixes the decimals: "1,234.5" becomes
// "1234.50" with precision 2. Empty or unreadable text becomes zero.
FieldText RewriteOnFocusLoss(FieldTextView text, int precision, const Separators &separators)
{
    return WriteNumberValue(ReadNumberValue(text, separators), precision, separators);
}

std::optional<FieldText> EnterByPaste(FieldTextView text, int precision,
                                      const Separators &separators)
{
    std::optional<PastedField> pasted = PasteIntoField(u"", 0, 0, text, precision, separators);
    if (!pasted)
        return std::nullopt;
    // Only this second rewrite is guarded. An overflow during the paste above leaves no text to
    // keep and reaches the caller.
    try {
        return RewriteOnFocusLoss(pasted->text, precision, separators);
    } catch (const EOverflow &) {
        // The field keeps a text it cannot rewrite.
        return std::move(pasted->text);
    }
}

} // namespace varlo
