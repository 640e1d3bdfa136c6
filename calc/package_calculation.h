#pragma once

#include "calc/field_values.h"

namespace varlo
{

// The texts of a cylindrical calculator's input fields.
struct CylindricalFields {
    FieldTextView packageDiameter;
    FieldTextView tubeDiameter;
    FieldTextView traverse;
    FieldTextView yarnWeight;
};

// The texts of a conical calculator's input fields.
struct ConicalFields {
    FieldTextView maxPackageDiameter;
    FieldTextView minPackageDiameter;
    FieldTextView traverse;
    FieldTextView maxTubeDiameter;
    FieldTextView minTubeDiameter;
    FieldTextView yarnWeight;
};

enum class CalculationStatus {
    Density,       // the result field shows `density`
    NoRoomForYarn, // the net volume is not positive; the weight was not read
    NoYarnWeight,  // the yarn weight is not positive
};

// What pressing "=" gives. Both kinds of no result empty the result field.
struct CalculationOutcome {
    CalculationStatus status = CalculationStatus::NoRoomForYarn;
    double density = 0.0;

    friend bool operator==(const CalculationOutcome &, const CalculationOutcome &) = default;
};

// The calculation behind a calculator's "=" button, from the texts its fields
// hold at the press. Each text is read as the field's NumberValue reads it, in
// the order the volume is formed; the weight only when there is room for yarn.
// Throws EOverflow at the first reading or step that overflows, as the window
// reports it.
CalculationOutcome CalculateCylindrical(const CylindricalFields &fields,
                                        const Separators &separators);
CalculationOutcome CalculateConical(const ConicalFields &fields, const Separators &separators);

// The text the result field shows for `outcome`: the density with the field's
// `precision` decimals, or empty.
FieldText ResultText(const CalculationOutcome &outcome, int precision,
                     const Separators &separators);

} // namespace varlo
