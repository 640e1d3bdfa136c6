#include "cli/package_values.h"

#include "calc/errors.h"
#include "calc/field_entry.h"

#include <optional>

namespace varlo::density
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

CalculationOutcome Calculate(Shape shape, const std::array<FieldText, 6> &t,
                             const Separators &separators)
{
    if (shape == Shape::Cylindrical)
        return CalculateCylindrical({t[0], t[1], t[2], t[3]}, separators);
    return CalculateConical({t[0], t[1], t[2], t[3], t[4], t[5]}, separators);
}

PackageResult NoDensity(PackageStatus status, std::size_t invalidValue = 0)
{
    PackageResult result;
    result.status = status;
    result.invalidValue = invalidValue;
    return result;
}

} // namespace

std::span<const std::string_view> ValueNames(Shape shape)
{
    if (shape == Shape::Cylindrical)
        return CylindricalNames;
    return ConicalNames;
}

PackageResult EvaluatePackage(Shape shape, std::span<const FieldTextView> values,
                              const Separators &separators)
{
    std::array<FieldText, 6> shown;
    bool overflow = false;
    for (std::size_t i = 0; i < values.size() && i < shown.size(); ++i) {
        if (values[i].empty()) {
            shown[i] = RewriteOnFocusLoss(u"", Precision, separators);
            continue;
        }
        try {
            std::optional<FieldText> entered = EnterByPaste(values[i], Precision, separators);
            if (!entered)
                return NoDensity(PackageStatus::Invalid, i);
            shown[i] = std::move(*entered);
        } catch (const EOverflow &) {
            // The window reports the overflow as the value is pasted; a refused
            // value further on still counts first, as it is a usage error.
            overflow = true;
        }
    }
    if (overflow)
        return NoDensity(PackageStatus::Overflow);
    try {
        const CalculationOutcome outcome = Calculate(shape, shown, separators);
        switch (outcome.status) {
        case CalculationStatus::Density: {
            FieldText text = ResultText(outcome, Precision, separators);
            return {PackageStatus::Ok, std::move(text), outcome.density};
        }
        case CalculationStatus::NoRoomForYarn:
            return NoDensity(PackageStatus::NoRoomForYarn);
        case CalculationStatus::NoYarnWeight:
            return NoDensity(PackageStatus::NoYarnWeight);
        }
    } catch (const EOverflow &) {
    }
    return NoDensity(PackageStatus::Overflow);
}

double ShownValue(FieldTextView shown, const Separators &separators)
{
    return ReadNumberValue(shown, separators);
}

} // namespace varlo::density
