/*
 * Pins down which keystrokes and pastes a numeric field with one decimal accepts, and what the
 * field then holds. Most cases are tables written with a point as decimal separator and run a
 * second time with point and comma exchanged, so one expected result serves both locales. Typing
 * goes through two steps: CharacterTyped maps the locale's own decimal symbol to the one the field
 * uses, then DecideTyping judges the mapped character. A paste is either refused, given as an
 * empty optional, or yields the normalised text, while a number beyond the double range throws
 * EOverflow instead.
 */
#include "calc/errors.h"
#include "calc/field_entry.h"

#include "tests/calc/both_locales.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace varlo
{
namespace
{

using namespace varlo::both_locales;

// One key press against the state of a field. Positions count the characters before them, so caret
// 4 in "12.3" is its end. Without a selection the start equals the caret and the length is 0;
// start 0 with length 4 selects all of "12.3".
struct TypingCase {
    FieldText text;
    int caret;
    // Matters apart from the caret: in "1,23456" with caret 7 and the selection starting at 5,
    // three digits lie between the comma and the start, so a point is taken, although five lie
    // before the caret.
    int selectionStart;
    int selectionLength;
    char16_t typed;
    TypingOutcome outcome;
};

// Point as decimal separator, comma as thousands separator; every case also
// runs with the two exchanged.
const std::vector<TypingCase> TypingCases = {
    {u"", 0, 0, 0, u'1', TypingOutcome::Take},
    {u"12.3", 4, 4, 0, u'4', TypingOutcome::Drop},
    {u"12.3", 3, 3, 0, u'7', TypingOutcome::ReplaceNextCharacter},
    {u"12.3", 2, 2, 0, u'7', TypingOutcome::Take},
    {u"12.3", 0, 0, 0, u'.', TypingOutcome::MoveBehindDecimal},
    {u"12.3", 4, 0, 4, u'.', TypingOutcome::Take},
    {u"12.3", 4, 0, 4, u'9', TypingOutcome::Take},
    {u"12.3", 4, 3, 1, u'9', TypingOutcome::Take},
    {u"1234", 1, 1, 0, u'.', TypingOutcome::Take},
    {u"1.234", 2, 2, 0, u'5', TypingOutcome::Take},
    {u"", 0, 0, 0, u'.', TypingOutcome::StartDecimal},
    {u"5", 0, 0, 0, u'.', TypingOutcome::Take},
    {u"", 0, 0, 0, u'-', TypingOutcome::Drop},
    {u"1", 1, 1, 0, u'a', TypingOutcome::Drop},
    {u"1", 1, 1, 0, u' ', TypingOutcome::Drop},
    {u"1", 1, 1, 0, u';', TypingOutcome::Drop},
    {u"1", 1, 1, 0, u'\r', TypingOutcome::Drop},
    {u"1", 1, 1, 0, u'\x1b', TypingOutcome::Drop},
    {u"1", 1, 1, 0, u'\x16', TypingOutcome::Drop},
    {u"1", 1, 1, 0, u'\x0663', TypingOutcome::Drop}, // an Arabic-Indic digit
    {u"12.3", 4, 4, 0, u'\b', TypingOutcome::Take},
    {u"1234", 2, 2, 0, u',', TypingOutcome::Take},
    {u"1,234", 5, 5, 0, u'.', TypingOutcome::Take},
    {u"1,234", 5, 5, 0, u',', TypingOutcome::Take},
    {u"1,23", 4, 4, 0, u'.', TypingOutcome::Drop},
    {u"1,23", 4, 4, 0, u',', TypingOutcome::Drop},
    {u"1,2345", 6, 6, 0, u'.', TypingOutcome::Drop},
    {u"1,2345", 6, 6, 0, u',', TypingOutcome::Drop},
    {u"1,234", 0, 0, 0, u',', TypingOutcome::Drop},
    // With a selection the spacing is measured from its start.
    {u"1,234", 5, 3, 2, u'.', TypingOutcome::Drop},
    {u"1,23456", 7, 5, 2, u'.', TypingOutcome::Take},
    {u"1,234,567", 9, 9, 0, u'.', TypingOutcome::Take},
    {u"1,234,56", 8, 8, 0, u'.', TypingOutcome::Drop},
    // A digit is only limited with the caret behind the separator.
    {u"1.23", 4, 4, 0, u'9', TypingOutcome::Drop},
    {u"1.23", 3, 3, 0, u'9', TypingOutcome::ReplaceNextCharacter},
    {u"1.23", 2, 2, 0, u'9', TypingOutcome::Take},
    {u"12.", 3, 3, 0, u'9', TypingOutcome::Take},
};

TEST(FieldEntry, TypingDecisionsInBothLocales)
{
    for (const TypingCase &c : TypingCases) {
        for (const bool swapped : {false, true}) {
            // Text, typed character and separators must be exchanged together. "1,234" with a
            // typed point becomes "1.234" with a typed comma, which is still a decimal separator
            // after a group of three; exchanging only one of them would test a different case.
            const FieldText text = swapped ? SwapPointAndComma(c.text) : c.text;
            const char16_t typed = swapped ? SwapPointAndComma(c.typed) : c.typed;
            const Separators &separators = swapped ? CommaDecimal : PointDecimal;
            const FieldEditState state{text, c.caret, c.selectionStart, c.selectionLength};
            // The 1 is the number of decimals allowed. It is why a digit at the end of "12.3" is
            // dropped, while one at caret 3 replaces the 3 instead of adding a second decimal.
            EXPECT_EQ(DecideTyping(typed, state, 1, separators), c.outcome)
                << Narrow(text) << " caret " << c.caret << " typed U+" << std::hex
                << static_cast<int>(typed);
        }
    }
}

TEST(FieldEntry, TheLocalesOwnDecimalSymbolEntersTheDecimalSeparator)
{
    struct Case {
        const char *locale;
        FieldText decimalSymbol;
        FieldText groupSymbol;
        // The key as it arrives, before the mapping; entered is what the field has to treat it as.
        char16_t typed;
        char16_t entered;
    };
    const std::vector<Case> cases = {
        // Arabic and Persian: the fields fall back to ".", and the locale's
        // own decimal symbol U+066B enters it; its group symbol U+066C is a
        // separator that cannot be typed.
        {"ar_EG", u"\x066B", u"\x066C", u'\x066B', u'.'},
        {"ar_EG", u"\x066B", u"\x066C", u'\x066C', u'\x066C'},
        {"ar_EG", u"\x066B", u"\x066C", u'.', u'.'},
        {"ar_EG", u"\x066B", u"\x066C", u',', u','},
        {"fa_IR", u"\x066B", u"\x066C", u'\x066B', u'.'},
        {"fa_IR", u"\x066B", u"\x066C", u'5', u'5'},
        // Where the decimal symbol is a point or a comma, nothing changes.
        {"en_US", u".", u",", u'.', u'.'},
        {"en_US", u".", u",", u'\x066B', u'\x066B'},
        {"de_DE", u",", u".", u',', u','},
        {"de_DE", u",", u".", u'.', u'.'},
        // A symbol of more than one character is no typed character.
        {"two characters", u"\x066B\x066B", u",", u'\x066B', u'\x066B'},
    };
    for (const Case &c : cases) {
        // For the Arabic symbols these separators hold "." as the decimal one, so the locale's own
        // symbol can't be recovered from them. That is why CharacterTyped is given the raw decimal
        // symbol as well.
        const Separators separators = Separators::fromLocaleSymbols(c.decimalSymbol, c.groupSymbol);
        EXPECT_EQ(CharacterTyped(c.typed, c.decimalSymbol, separators), c.entered)
            << c.locale << " typed U+" << std::hex << static_cast<int>(c.typed);
    }
    // Typed into a field, U+066B takes every rule of the decimal separator.
    const Separators arabic = Separators::fromLocaleSymbols(u"\x066B", u"\x066C");
    // The mapping has to come first, because DecideTyping sees only the character and the
    // separators, and these hold "." rather than U+066B.
    const char16_t typed = CharacterTyped(u'\x066B', u"\x066B", arabic);
    EXPECT_EQ(DecideTyping(typed, {u"", 0, 0, 0}, 1, arabic), TypingOutcome::StartDecimal);
    EXPECT_EQ(DecideTyping(typed, {u"180", 3, 3, 0}, 1, arabic), TypingOutcome::Take);
    EXPECT_EQ(DecideTyping(typed, {u"18.0", 0, 0, 0}, 1, arabic), TypingOutcome::MoveBehindDecimal);
}

TEST(FieldEntry, SeparatorsOtherThanCommaOrPointCannotBeTyped)
{
    const Separators apostrophe{u'.', u'\''};
    // All three checks use the same text and caret, and the point is taken there, so the two drops
    // come from the character and not from its position.
    EXPECT_EQ(DecideTyping(u'\'', {u"1234", 1, 1, 0}, 1, apostrophe), TypingOutcome::Drop);
    EXPECT_EQ(DecideTyping(u',', {u"1234", 1, 1, 0}, 1, apostrophe), TypingOutcome::Drop);
    EXPECT_EQ(DecideTyping(u'.', {u"1234", 1, 1, 0}, 1, apostrophe), TypingOutcome::Take);
}

TEST(FieldEntry, FullDecimalsFollowThePrecision)
{
    // Directly behind the separator, decimals count as full only if their number equals the
    // precision: "1.23" at caret 2 with precision 2 is full, "1.234" is not. Further right a
    // surplus is full too, as in "1.5" at caret 3 with precision 0.
    struct Case {
        FieldText text;
        int caret;
        int precision;
        bool full;
    };
    const std::vector<Case> cases = {
        {u"1.2", 3, 1, true},  {u"1.2", 2, 1, true},  {u"1.2", 1, 1, false},
        {u"1.", 2, 1, false},  {u"12", 2, 1, false},  {u"1.23", 4, 2, true},
        {u"1.23", 2, 2, true}, {u"1.2", 3, 2, false}, {u"1.234", 2, 2, false},
        {u"1.", 2, 0, true},   {u"1.5", 3, 0, true},  {u"1.5", 2, 0, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(DecimalsFullAtCaret(c.text, c.caret, c.precision, u'.'), c.full)
            << Narrow(c.text) << " caret " << c.caret << " precision " << c.precision;
    }
}

struct PasteCase {
    FieldText current;
    int start;
    int replaced;
    // Judged as part of the joined text, not alone: ",5" is refused in an empty field but accepted
    // behind "1,234". At caret 3 it would give "1,2,534", with a single digit between two commas,
    // and is refused.
    FieldText pasted;
    // The two numbers are the start and end of the pasted part, counted before normalising and
    // with the end cut to the new text's length. "5" pasted at 4 into "12.0" makes 12.05, shown as
    // "12.1", and the end 5 becomes 4.
    std::optional<PastedField> result; // empty: refused
};

// Point as decimal separator; every case also runs with the separators
// exchanged.
const std::vector<PasteCase> PasteCases = {
    {u"", 0, 0, u"12", PastedField{u"12.0", 0, 2}},
    {u"", 0, 0, u"3.14159", PastedField{u"3.1", 0, 3}},
    {u"", 0, 0, u"1,234.5", PastedField{u"1234.5", 0, 6}},
    {u"", 0, 0, u"-5", PastedField{u"-5.0", 0, 2}},
    {u"", 0, 0, u"5-", PastedField{u"0.0", 0, 2}},
    {u"", 0, 0, u"", std::nullopt},
    {u"", 0, 0, u"abc", std::nullopt},
    {u"", 0, 0, u"1.2.3", std::nullopt},
    {u"", 0, 0, u"--5", std::nullopt},
    {u"", 0, 0, u"1 2", std::nullopt},
    {u"", 0, 0, u"12\n", std::nullopt},
    {u"", 0, 0, u",5", std::nullopt},
    {u"", 0, 0, u"1,2,3", std::nullopt},
    // Into a text: at the caret, over a selection, against what is there.
    {u"12.0", 2, 0, u"5", PastedField{u"125.0", 2, 3}},
    {u"12.0", 0, 4, u"7", PastedField{u"7.0", 0, 1}},
    {u"12.0", 1, 1, u"99", PastedField{u"199.0", 1, 3}},
    {u"12.0", 4, 0, u"5", PastedField{u"12.1", 4, 4}},
    {u"12.0", 4, 0, u".5", std::nullopt},
    {u"1,234", 5, 0, u",56", PastedField{u"123456.0", 5, 8}},
    {u"1,234", 5, 0, u",5", PastedField{u"12345.0", 5, 7}},
    {u"1,234", 4, 0, u",5", PastedField{u"12354.0", 4, 6}},
    {u"1,234", 3, 0, u",5", std::nullopt},
};

TEST(FieldEntry, PasteAcceptsOrRefusesInBothLocales)
{
    for (const PasteCase &c : PasteCases) {
        for (const bool swapped : {false, true}) {
            const auto swap = [swapped](const FieldText &text) {
                return swapped ? SwapPointAndComma(text) : text;
            };
            // Only the text is exchanged below. The positions hold for both locales because the
            // exchange replaces characters one for one.
            std::optional<PastedField> expected = c.result;
            if (expected)
                expected->text = swap(expected->text);
            EXPECT_EQ(PasteIntoField(swap(c.current), c.start, c.replaced, swap(c.pasted), 1,
                                     swapped ? CommaDecimal : PointDecimal),
                      expected)
                << Narrow(swap(c.current)) << " + " << Narrow(swap(c.pasted));
        }
    }
}

TEST(FieldEntry, PasteBeyondTheDoubleRangeOverflows)
{
    // 10^309, just above the largest double of about 1.8 x 10^308.
    const FieldText huge = u"1" + FieldText(309, u'0');
    EXPECT_THROW(PasteIntoField(u"", 0, 0, huge, 1, PointDecimal), EOverflow);
    // Neither the 300 nines in the field nor the 9 pasted ones overflow alone. Joined they make
    // 309 nines, so the range has to be checked on the whole number.
    EXPECT_THROW(PasteIntoField(FieldText(300, u'9'), 300, 0, FieldText(9, u'9'), 1, PointDecimal),
                 EOverflow);
}

TEST(FieldEntry, EnteringByPasteIsWhatTheFieldShowsWhenLeft)
{
    struct Case {
        FieldText text;
        // Refusal is stricter than reading: "1E5" and " 12" are refused, though ReadNumberValue
        // accepts exponents and surrounding spaces. "5-" passes the character check but is no
        // number, so it shows as zero.
        std::optional<FieldText> shown; // empty: refused
    };
    const std::vector<Case> cases = {
        {u"1250", u"1250.0"},   {u"1,234.5", u"1234.5"},  {u"-5", u"-5.0"},
        {u"3.14159", u"3.1"},   {u"5-", u"0.0"},          {u"0.05", u"0.1"},
        {u"12a", std::nullopt}, {u"1.2.3", std::nullopt}, {u"", std::nullopt},
        {u" 12", std::nullopt}, {u"1E5", std::nullopt},
    };
    for (const Case &c : cases) {
        for (const bool swapped : {false, true}) {
            const auto swap = [swapped](const FieldText &text) {
                return swapped ? SwapPointAndComma(text) : text;
            };
            std::optional<FieldText> expected = c.shown;
            if (expected)
                expected = swap(*expected);
            EXPECT_EQ(EnterByPaste(swap(c.text), 1, swapped ? CommaDecimal : PointDecimal),
                      expected)
                << Narrow(swap(c.text));
        }
    }
    // Too large a number is reported by the exception, not by the empty result that stands for a
    // refused text.
    EXPECT_THROW(EnterByPaste(FieldText(309, u'9'), 1, PointDecimal), EOverflow);
}

} // namespace
} // namespace varlo
