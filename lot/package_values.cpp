#include "lot/package_values.h"

#include "calc/density.h"
#include "calc/errors.h"
#include "calc/field_entry.h"
#include "calc/package_calculation.h"

#include <optional>

namespace varlo::lot
{

namespace
{

// Every field of both calculators shows one decimal.
constexpr int Precision = 1;

constexpr std::array<std::string_view, 4> CylindricalNames = {"package_diameter", "tube_diameter",
                                                              "traverse", "yarn_weight"};
constexpr std::array<std::string_view, 6> ConicalNames = {
    "max_package_diameter", "min_package_diameter", "traverse",
    "max_tube_diameter",    "min_tube_diameter",    "yarn_weight"};

void NoDensity(PackageResult &result, PackageStatus status, std::size_t invalidValue = 0)
{
    result.status = status;
    result.density.clear();
    result.densityValue = 0.0;
    result.shownValue = 0.0;
    result.invalidValue = invalidValue;
}

FieldText Widened(std::string_view bytes)
{
    FieldText text;
    text.reserve(bytes.size());
    for (const char c : bytes)
        text += static_cast<char16_t>(static_cast<unsigned char>(c));
    return text;
}

} // namespace

std::string_view NoResultReason(PackageStatus status)
{
    // In the calculators' own words, so that a row says what its values would
    // show in the calculator.
    return status == PackageStatus::NoYarnWeight ? "no yarn weight" : "no room for yarn";
}

std::span<const std::string_view> ValueNames(Shape shape)
{
    if (shape == Shape::Cylindrical)
        return CylindricalNames;
    return ConicalNames;
}

PackageEvaluator::Entry PackageEvaluator::enter(std::string_view text, const ValueText &value,
                                                Entered &entered) const
{
    entered.readOverflows = false;
    entered.shown.clear();
    switch (value.form) {
    case ValueForm::Empty:
        entered.value = 0.0;
        return Entry::Shown;
    case ValueForm::Tenths:
        // The field shows these tenths with one decimal and reads them back as
        // the double nearest to them: a tenth's binary expansion repeats with a
        // period of four bits, so rounding it first to extended and then to
        // double cannot land on a tie, and gives the nearest double too.
        entered.value = static_cast<double>(value.tenths) / 10.0;
        return Entry::Shown;
    case ValueForm::Invalid:
        return Entry::Refused;
    case ValueForm::Other:
        break;
    }
    // Beyond the extended range the field would read 0.
    if (!ReadDecimalText(value.plain, m_separators.decimal))
        return Entry::Refused;
    try {
        std::optional<FieldText> shown = EnterByPaste(Widened(text), Precision, m_separators);
        if (!shown)
            return Entry::Refused;
        entered.shown = std::move(*shown);
    } catch (const EOverflow &) {
        // The window reports the overflow as the value is entered.
        return Entry::Overflow;
    }
    try {
        entered.value = ReadNumberValue(entered.shown, m_separators);
    } catch (const EOverflow &) {
        // Only a calculation that reads this field reports it.
        entered.readOverflows = true;
    }
    return Entry::Shown;
}

PackageResult PackageEvaluator::evaluate(Shape shape, std::span<const std::string_view> values)
{
    PackageResult result;
    evaluate(shape, values, result);
    return result;
}

void PackageEvaluator::evaluate(Shape shape, std::span<const std::string_view> values,
                                PackageResult &result)
{
    const std::size_t count = ValueNames(shape).size();
    bool overflow = false;
    bool readOverflows = false;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view text = i < values.size() ? values[i] : std::string_view{};
        ReadValueText(text, m_separators, m_texts[i]);
        switch (enter(text, m_texts[i], m_entered[i])) {
        case Entry::Shown:
            readOverflows = readOverflows || m_entered[i].readOverflows;
            break;
        case Entry::Refused:
            // A refused value counts before an overflow: the row cannot be read.
            NoDensity(result, PackageStatus::Invalid, i);
            return;
        case Entry::Overflow:
            overflow = true;
            break;
        }
    }
    if (overflow) {
        NoDensity(result, PackageStatus::Overflow);
        return;
    }
    if (readOverflows) {
        calculateFromTexts(shape, count, result);
        return;
    }
    const auto v = [this](std::size_t i) { return m_entered[i].value; };
    try {
        // What CalculateCylindrical and CalculateConical do with the numbers
        // the fields hold, without reading them from text again.
        const float netVolume = shape == Shape::Cylindrical
                                    ? CilindricVolume(v(0), v(1), v(2))
                                    : ConicVolume(v(0), v(1), v(2), v(3), v(4));
        if (!(netVolume > 0.0f)) {
            NoDensity(result, PackageStatus::NoRoomForYarn);
            return;
        }
        const std::optional<double> density = WindingDensity(v(count - 1), netVolume);
        if (!density) {
            NoDensity(result, PackageStatus::NoYarnWeight);
            return;
        }
        result.status = PackageStatus::Ok;
        result.densityValue = *density;
        ShownDensity shown;
        shown.text = std::move(result.density);
        ShowDensity(*density, m_separators, shown);
        result.density = std::move(shown.text);
        result.shownValue = shown.value;
        result.invalidValue = 0;
    } catch (const EOverflow &) {
        NoDensity(result, PackageStatus::Overflow);
    }
}

// The rare row with a field whose text reads back beyond the double range:
// the window's own calculation decides whether that field is read at all.
void PackageEvaluator::calculateFromTexts(Shape shape, std::size_t count,
                                          PackageResult &result) const
{
    std::array<FieldText, 6> t;
    for (std::size_t i = 0; i < count; ++i) {
        if (m_texts[i].form == ValueForm::Other) {
            t[i] = m_entered[i].shown;
        } else if (m_texts[i].form == ValueForm::Tenths) {
            std::string text;
            AppendTenths(text, m_texts[i].tenths, static_cast<char>(m_separators.decimal));
            t[i] = Widened(text);
        }
    }
    try {
        const CalculationOutcome outcome =
            shape == Shape::Cylindrical
                ? CalculateCylindrical({t[0], t[1], t[2], t[3]}, m_separators)
                : CalculateConical({t[0], t[1], t[2], t[3], t[4], t[5]}, m_separators);
        switch (outcome.status) {
        case CalculationStatus::Density: {
            ShownDensity shown;
            ShowDensity(outcome.density, m_separators, shown);
            result.status = PackageStatus::Ok;
            result.density = std::move(shown.text);
            result.densityValue = outcome.density;
            result.shownValue = shown.value;
            result.invalidValue = 0;
            return;
        }
        case CalculationStatus::NoRoomForYarn:
            NoDensity(result, PackageStatus::NoRoomForYarn);
            return;
        case CalculationStatus::NoYarnWeight:
            NoDensity(result, PackageStatus::NoYarnWeight);
            return;
        }
    } catch (const EOverflow &) {
    }
    NoDensity(result, PackageStatus::Overflow);
}

} // namespace varlo::lot
