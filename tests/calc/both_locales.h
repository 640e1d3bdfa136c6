#pragma once

// Test texts written once, with a point as decimal separator, and run in both
// separator settings.

#include "calc/field_values.h"

#include <string>

namespace varlo::both_locales
{

inline constexpr Separators PointDecimal{u'.', u','};
inline constexpr Separators CommaDecimal{u',', u'.'};

// The same text for the other setting: "." and "," trade places.
inline FieldText SwapPointAndComma(FieldText text)
{
    for (char16_t &c : text)
        c = c == u'.' ? u',' : c == u',' ? u'.' : c;
    return text;
}

inline char16_t SwapPointAndComma(char16_t c)
{
    return SwapPointAndComma(FieldText(1, c))[0];
}

// A field text for a failure message; other characters show as "?".
inline std::string Narrow(FieldTextView text)
{
    std::string result;
    for (char16_t c : text)
        result += c < 0x80 ? static_cast<char>(c) : '?';
    return result;
}

} // namespace varlo::both_locales
