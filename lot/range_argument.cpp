/*
 * Splits the text at its only colon and reads each side by the strict package-value rules; an
 * empty side keeps the limit a new range starts with, so ":" alone leaves both unchanged.
 */
#include "lot/range_argument.h"

#include "calc/errors.h"
#include "calc/field_entry.h"
#include "lot/number_text.h"

namespace varlo::lot
{

namespace
{

// A bound read as a package value; empty text is `none`.
std::optional<double> Bound(std::string_view text, double none, const Separators &separators)
{
    if (text.empty())
        return none;
    ValueText value;
    ReadValueText(text, separators, value);
    if (value.form == ValueForm::Tenths)
        return static_cast<double>(value.tenths) / 10.0;
    // Refuses a number too large for the extended range here, since the field would turn it into
    // 0.
    if (value.form != ValueForm::Other || !ReadDecimalText(value.plain, separators.decimal))
        return std::nullopt;
    // A number in this form is ASCII through and through.
    const FieldText wide(text.begin(), text.end());
    // Further decimals go through the field's one-decimal entry, so the bound is the number shown,
    // not the one typed; an overflow on entry or on reading back gives no bound.
    try {
        if (const std::optional<FieldText> shown = EnterByPaste(wide, 1, separators))
            return ReadNumberValue(*shown, separators);
    } catch (const EOverflow &) {
    }
    return std::nullopt;
}

} // namespace

std::optional<DensityRange> ReadRangeArgument(std::string_view text, const Separators &separators)
{
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || text.find(':', colon + 1) != std::string_view::npos)
        return std::nullopt;
    DensityRange range;
    const std::optional<double> low = Bound(text.substr(0, colon), range.low, separators);
    const std::optional<double> high = Bound(text.substr(colon + 1), range.high, separators);
    // Equal bounds pass: "12.5:12.5" is accepted.
    if (!low || !high || *low > *high)
        return std::nullopt;
    range.low = *low;
    range.high = *high;
    return range;
}

} // namespace varlo::lot
