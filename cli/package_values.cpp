/*
 * Works out one package's density from the texts of its values. evaluate() turns each value into
 * its field's text through enter(), hands the texts to the cylindrical or conical calculation and
 * maps the outcome, or an overflow exception, to a PackageStatus. enter() keeps finished entries
 * in a map, and evaluate() holds one pointer per position into that map, which skips even the
 * lookup when a value repeats. Emptying the map therefore has to reset those pointers too.
 */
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

// The indexes follow the order of CylindricalNames and ConicalNames, so reordering a name list
// means reordering here. A cylindrical package reads only the first four texts.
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

// Bounds the memory a lot of ever new values takes.
constexpr std::size_t RememberedValues = 16384;

PackageEvaluator::PackageEvaluator(const Separators &separators) : m_separators(separators)
{
    m_entered.reserve(RememberedValues);
}

const PackageEvaluator::Entered &PackageEvaluator::enter(FieldTextView value)
{
    FieldText key(value);
    if (const auto found = m_entered.find(key); found != m_entered.end())
        return found->second;
    // At the limit the whole map is dropped, not single entries. m_lastEntered points at its
    // elements, so it is nulled in the same step; otherwise a repeated value would be read through
    // a dangling pointer.
    if (m_entered.size() == RememberedValues) {
        m_entered.clear();
        m_lastEntered.fill(nullptr);
    }
    Entered entered{Entry::Shown, {}};
    if (value.empty()) {
        entered.shown = RewriteOnFocusLoss(u"", Precision, m_separators);
    } else {
        try {
            std::optional<FieldText> shown = EnterByPaste(value, Precision, m_separators);
            if (shown)
                entered.shown = std::move(*shown);
            else
                entered.entry = Entry::Refused;
        } catch (const EOverflow &) {
            // The window reports the overflow as the value is pasted.
            entered.entry = Entry::Overflow;
        }
    }
    return m_entered.emplace(std::move(key), std::move(entered)).first->second;
}

PackageResult PackageEvaluator::evaluate(Shape shape, std::span<const FieldTextView> values)
{
    std::array<FieldText, 6> shown;
    bool overflow = false;
    for (std::size_t i = 0; i < values.size() && i < shown.size(); ++i) {
        // The null test covers the first package and a map emptied since: m_lastValues keeps its
        // old text then and could still match.
        if (m_lastEntered[i] == nullptr || m_lastValues[i] != values[i]) {
            m_lastEntered[i] = &enter(values[i]);
            m_lastValues[i] = values[i];
        }
        const Entered &entered = *m_lastEntered[i];
        switch (entered.entry) {
        case Entry::Shown:
            // Copied, because enter() for a later position may empty the map during this same
            // call.
            shown[i] = entered.shown;
            break;
        case Entry::Refused:
            // A refused value counts before an overflow: it is a usage error.
            return NoDensity(PackageStatus::Invalid, i);
        case Entry::Overflow:
            // The loop goes on to look for a refused value: an overflow at position 0 and a
            // refusal at position 2 give Invalid with invalidValue 2.
            overflow = true;
            break;
        }
    }
    if (overflow)
        return NoDensity(PackageStatus::Overflow);
    try {
        const CalculationOutcome outcome = Calculate(shape, shown, m_separators);
        switch (outcome.status) {
        case CalculationStatus::Density: {
            FieldText text = ResultText(outcome, Precision, m_separators);
            return {PackageStatus::Ok, std::move(text), outcome.density};
        }
        case CalculationStatus::NoRoomForYarn:
            return NoDensity(PackageStatus::NoRoomForYarn);
        case CalculationStatus::NoYarnWeight:
            return NoDensity(PackageStatus::NoYarnWeight);
        }
    } catch (const EOverflow &) {
    }
    // Reached when the calculation or the formatting of its result throws EOverflow.
    return NoDensity(PackageStatus::Overflow);
}

double ShownValue(FieldTextView shown, const Separators &separators)
{
    return ReadNumberValue(shown, separators);
}

} // namespace varlo::density
