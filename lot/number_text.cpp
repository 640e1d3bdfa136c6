#include "lot/number_text.h"

#include <cmath>

namespace varlo::lot
{

namespace
{

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Tenths below 2^52 are exact doubles, and the nearest double to their tenth
// lies within a sixteenth of it, close enough to be shown as the same tenth
// again (see ShowDensity and PackageEvaluator).
constexpr std::uint64_t TenthsLimit = std::uint64_t{1} << 52;
// The largest whole part whose tenths stay below that.
constexpr std::uint64_t MaxWhole = TenthsLimit / 10 - 1;

// Whether `digits` can stand before the first thousands separator: one to
// three of them, without a leading zero, which no grouped number has ("0.125"
// is a decimal, never 125).
bool CanOpenGroups(std::string_view digits)
{
    return !digits.empty() && digits.size() <= 3 && digits.front() != '0';
}

} // namespace

void ReadValueText(std::string_view text, const Separators &separators, ValueText &out)
{
    out.plain.clear();
    if (text.empty()) {
        out.form = ValueForm::Empty;
        return;
    }
    out.form = ValueForm::Invalid;
    const char16_t decimal = separators.decimal;
    const char16_t thousands = separators.thousands;

    std::size_t i = 0;
    std::uint64_t integer = 0;
    std::size_t integerDigits = 0;
    bool grouped = false;
    std::size_t groupDigits = 0; // digits since the last thousands separator
    bool wide = false;           // too many digits for tenths
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (IsDigit(c)) {
            ++integerDigits;
            ++groupDigits;
            const auto digit = static_cast<std::uint64_t>(c - '0');
            wide = wide || integer > (MaxWhole - digit) / 10;
            if (!wide)
                integer = integer * 10 + digit;
            continue;
        }
        if (static_cast<unsigned char>(c) == thousands) {
            // Every group after the first holds three digits.
            if (grouped ? groupDigits != 3 : !CanOpenGroups(text.substr(0, groupDigits)))
                return;
            grouped = true;
            groupDigits = 0;
            continue;
        }
        break;
    }
    if (grouped && groupDigits != 3)
        return;
    std::size_t fractionDigits = 0;
    unsigned firstFraction = 0;
    if (i < text.size() && static_cast<unsigned char>(text[i]) == decimal) {
        for (++i; i < text.size() && IsDigit(text[i]); ++i) {
            if (fractionDigits == 0)
                firstFraction = static_cast<unsigned>(text[i] - '0');
            ++fractionDigits;
        }
    }
    if (i != text.size() || integerDigits + fractionDigits == 0)
        return;
    if (!wide && fractionDigits <= 1) {
        out.form = ValueForm::Tenths;
        out.tenths = integer * 10 + firstFraction;
        return;
    }
    out.form = ValueForm::Other;
    out.plain.reserve(text.size());
    for (const char c : text) {
        if (static_cast<unsigned char>(c) != thousands)
            out.plain += static_cast<char16_t>(static_cast<unsigned char>(c));
    }
}

std::optional<char> DecimalSeparatorShownBy(std::string_view cell)
{
    const std::size_t lastPoint = cell.rfind('.');
    const std::size_t lastComma = cell.rfind(',');
    if (lastPoint != cell.npos && lastComma != cell.npos)
        return lastPoint > lastComma ? '.' : ',';
    const std::size_t at = lastPoint != cell.npos ? lastPoint : lastComma;
    if (at == cell.npos)
        return std::nullopt;
    const char separator = cell[at];
    const char other = separator == '.' ? ',' : '.';
    if (cell.find(separator) != at)
        return other;
    std::size_t before = 0;
    while (before < at && IsDigit(cell[at - before - 1]))
        ++before;
    const std::string_view after = cell.substr(at + 1);
    const bool couldGroup = before == at && CanOpenGroups(cell.substr(0, at)) &&
                            after.size() == 3 && IsDigit(after[0]) && IsDigit(after[1]) &&
                            IsDigit(after[2]);
    if (couldGroup)
        return std::nullopt;
    return separator;
}

bool OtherSeparatorsRead(std::string_view cell, const Separators &used)
{
    ValueText value;
    ReadValueText(cell, used, value);
    if (value.form != ValueForm::Invalid)
        return false;
    ReadValueText(cell, Separators{used.thousands, used.decimal}, value);
    return value.form == ValueForm::Tenths || value.form == ValueForm::Other;
}

void AppendTenths(std::string &out, std::uint64_t tenths, char decimalSeparator)
{
    // Written from the right: the decimal, the separator, the whole digits.
    char text[24];
    char *start = text + sizeof text;
    *--start = static_cast<char>('0' + tenths % 10);
    *--start = decimalSeparator;
    std::uint64_t whole = tenths / 10;
    do {
        *--start = static_cast<char>('0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    out.append(start, text + sizeof text);
}

void ShowDensity(double density, const Separators &separators, ShownDensity &out)
{
    out.text.clear();
    // A single's significand times ten fits a double's exactly, so the tenths
    // and the remainder below are exact, and rounding half away from zero on
    // them is what the field's rounding on eighteen digits gives: a single is
    // either exactly halfway between two tenths or farther from that point than
    // eighteen digits can blur.
    const bool single = static_cast<double>(static_cast<float>(density)) == density;
    if (single && density >= 0.0 && density < static_cast<double>(TenthsLimit / 16)) {
        const double scaled = density * 10.0;
        const double floor = std::floor(scaled);
        const auto tenths = static_cast<std::uint64_t>(floor) + (scaled - floor >= 0.5 ? 1 : 0);
        AppendTenths(out.text, tenths, static_cast<char>(separators.decimal));
        out.value = static_cast<double>(tenths) / 10.0;
        return;
    }
    const FieldText shown = WriteNumberValue(density, 1, separators);
    out.text.assign(shown.begin(), shown.end());
    out.value = ReadNumberValue(shown, separators);
}

} // namespace varlo::lot
