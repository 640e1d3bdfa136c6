#pragma once

#include "calc/field_values.h"
#include "lot/number_text.h"

#include <array>
#include <span>
#include <string>
#include <string_view>

namespace varlo::lot
{

enum class Shape { Cylindrical, Conical };

// What one package gives: the window's result text, or why there is none.
enum class PackageStatus {
    Ok,
    NoRoomForYarn,
    NoYarnWeight,
    Overflow, // where the window reports "Floating point overflow"
    Invalid,  // a value that is no number in the command's strict form
};

// Why a package of `status` NoRoomForYarn or NoYarnWeight gives no result, in
// the words of the calculators' result: "no room for yarn", "no yarn weight".
std::string_view NoResultReason(PackageStatus status);

struct PackageResult {
    PackageStatus status = PackageStatus::Invalid;
    std::string density;          // the result field's text; empty without a result
    double densityValue = 0.0;    // the density before it is shown
    double shownValue = 0.0;      // the number the result field's text stands for
    std::size_t invalidValue = 0; // with Invalid: the first refused value
};

// The values of a shape in the order the command takes them: the window's
// fields from top to bottom.
std::span<const std::string_view> ValueNames(Shape shape);

// Evaluates packages as the window does when each value is typed into its
// empty field, the field is left and "=" is pressed, once the value has passed
// the command's stricter reading (lot/number_text.h): a value the window would
// read as something else than it says, or as 0 because it cannot read it, is
// refused, and so is a negative one. An empty value stays an empty field.
class PackageEvaluator
{
public:
    explicit PackageEvaluator(const Separators &separators) : m_separators(separators) {}

    // `values` holds ValueNames(shape).size() texts in UTF-8, without spaces
    // around them. `result` is overwritten; its storage is reused.
    void evaluate(Shape shape, std::span<const std::string_view> values, PackageResult &result);
    PackageResult evaluate(Shape shape, std::span<const std::string_view> values);

    const Separators &separators() const { return m_separators; }

private:
    // One value as its field holds it.
    struct Entered {
        double value = 0.0;
        bool readOverflows = false; // reading the field's text back overflows
        FieldText shown;            // only for values of ValueForm::Other
    };
    enum class Entry { Shown, Refused, Overflow };

    Entry enter(std::string_view text, const ValueText &value, Entered &entered) const;
    void calculateFromTexts(Shape shape, std::size_t count, PackageResult &result) const;

    Separators m_separators;
    std::array<ValueText, 6> m_texts;
    std::array<Entered, 6> m_entered;
};

} // namespace varlo::lot
