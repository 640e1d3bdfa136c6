#pragma once

#include "calc/field_values.h"
#include "calc/package_calculation.h"

#include <array>
#include <span>
#include <string_view>
#include <unordered_map>

namespace varlo::density
{

enum class Shape { Cylindrical, Conical };

// What one package gives: the window's result text, or why there is none.
enum class PackageStatus {
    Ok,
    NoRoomForYarn,
    NoYarnWeight,
    Overflow,
    Invalid, // a value the entry field refuses as a paste
};

struct PackageResult {
    PackageStatus status = PackageStatus::Invalid;
    FieldText density;            // the result field's text; empty without a result
    double densityValue = 0.0;    // the density before it is shown
    std::size_t invalidValue = 0; // with Invalid: the first refused value
};

// The values of a shape in the order the command takes them: the window's
// fields from top to bottom.
std::span<const std::string_view> ValueNames(Shape shape);

// Evaluates packages as the window does when each value is pasted into its
// empty field, the field is left and "=" is pressed. An empty value stays an
// empty field. What a value becomes in its field is remembered for the next
// packages: a lot repeats its values, and the rewriting is the costly part.
class PackageEvaluator
{
public:
    explicit PackageEvaluator(const Separators &separators);

    // `values` holds ValueNames(shape).size() texts.
    PackageResult evaluate(Shape shape, std::span<const FieldTextView> values);

private:
    enum class Entry { Shown, Refused, Overflow };
    struct Entered {
        Entry entry;
        FieldText shown;
    };

    const Entered &enter(FieldTextView value);

    Separators m_separators;
    std::unordered_map<FieldText, Entered> m_entered;
    // The last value at each position, which a lot often repeats (one tube,
    // one traverse), and where it is remembered.
    std::array<FieldText, 6> m_lastValues;
    std::array<const Entered *, 6> m_lastEntered{};
};

// The number a shown text stands for, as the field reads it.
double ShownValue(FieldTextView shown, const Separators &separators);

} // namespace varlo::density
