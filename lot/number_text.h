#pragma once

#include "calc/field_values.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace varlo::lot
{

// How the command reads a package value, from a lot's cell or from its own
// arguments. Stricter than an entry field, which reads what it cannot make
// sense of as 0 and drops thousands separators wherever they stand: here only
// digits, at most one decimal separator and thousands separators in strict
// form (a first group of one to three digits without a leading zero, then
// groups of exactly three, all before the decimal separator) make a number.
// No sign, no exponent.
enum class ValueForm {
    Empty,   // no characters: the field left empty
    Tenths,  // a whole number of tenths below 2^52, in `tenths`
    Other,   // a number with more decimals or more digits; `plain` holds it
             // without thousands separators
    Invalid, // not a number in the form above
};

struct ValueText {
    ValueForm form = ValueForm::Empty;
    std::uint64_t tenths = 0;
    FieldText plain;
};

// Reads `text` (UTF-8; no other byte than ASCII can belong to a number).
// Reuses `out.plain`'s storage.
void ReadValueText(std::string_view text, const Separators &separators, ValueText &out);

// The decimal separator a cell shows it uses: both "." and "," in it, the later
// one; one of them several times, the other one; one of them once, that one
// unless it stands where a thousands separator can (between one to three digits
// without a leading zero and exactly three). Empty when the cell leaves it open.
std::optional<char> DecimalSeparatorShownBy(std::string_view cell);

// Whether `cell`, no number with `used`, reads as one with the decimal and
// thousands separators swapped: a hint that the file was written with the
// other decimal separator, never a reading of the cell.
bool OtherSeparatorsRead(std::string_view cell, const Separators &used);

// The text a field shows for `tenths` tenths, one decimal.
void AppendTenths(std::string &out, std::uint64_t tenths, char decimalSeparator);

// The result field's text for a density the calculation gave (a single widened
// to a double), and the number that text stands for. Equal to what the field
// rules give: the fast way where the density allows it, theirs otherwise.
struct ShownDensity {
    std::string text;
    double value = 0.0;
};
void ShowDensity(double density, const Separators &separators, ShownDensity &out);

} // namespace varlo::lot
