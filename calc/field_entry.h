#pragma once

#include "calc/field_values.h"

#include <optional>

namespace varlo
{

// What an entry field shows at the moment a character is typed. Positions count
// the UTF-16 units in front of them, as the caret does.
struct FieldEditState {
    FieldTextView text;
    int caret = 0;
    int selectionStart = 0;
    int selectionLength = 0;
};

enum class TypingOutcome {
    Drop,                 // text, caret and selection stay
    MoveBehindDecimal,    // caret just behind the existing decimal separator
    ReplaceNextCharacter, // the character behind the caret gives way to the digit
    StartDecimal,         // an empty text becomes "0" and the decimal separator
    Take,                 // the text box inserts or deletes as usual
};

// The decimals are full at the caret when the caret stands behind the decimal
// separator, no more than `precision` characters follow the caret and at least
// `precision` characters follow the separator.
bool DecimalsFullAtCaret(FieldTextView text, int caret, int precision, char16_t decimal);

// Whether a separator may be typed at `caret` into a text that holds thousands
// separators.
bool SeparatorSpacingAllows(FieldTextView text, int caret, char16_t thousands);

// The character a typed one stands for. The locale's own decimal symbol, where
// it cannot be the field's decimal separator (U+066B in Arabic and Persian
// locales, whose fields use "."), stands for the decimal separator in use;
// every other character stands for itself.
char16_t CharacterTyped(char16_t typed, FieldTextView localeDecimalSymbol,
                        const Separators &separators);

// What typing `typed` (u'\b' for Backspace) into a field of `precision`
// decimals does.
TypingOutcome DecideTyping(char16_t typed, const FieldEditState &state, int precision,
                           const Separators &separators);

// A field after an accepted paste: the pasted characters, as far as the
// rewritten text still reaches, lie between `from` and `to`.
struct PastedField {
    FieldText text;
    int from = 0;
    int to = 0;

    friend bool operator==(const PastedField &, const PastedField &) = default;
};

// Pastes `pasted` over the `replaced` characters at `start` of `current`. Empty
// when the field refuses the paste and stays as it is. Throws EOverflow when the
// combined number lies beyond the double range.
std::optional<PastedField> PasteIntoField(FieldTextView current, int start, int replaced,
                                          FieldTextView pasted, int precision,
                                          const Separators &separators);

// The text a field shows once it loses the focus holding `text`: the number read
// and written back in the standard form. Throws EOverflow when the number lies
// beyond the double range; the field then keeps its text.
FieldText RewriteOnFocusLoss(FieldTextView text, int precision, const Separators &separators);

// The text a field shows when `text` is pasted into it while empty and the
// field is then left; empty when the field refuses the paste. Throws EOverflow
// where the paste does.
std::optional<FieldText> EnterByPaste(FieldTextView text, int precision,
                                      const Separators &separators);

} // namespace varlo
