#pragma once

#include "calc/package_calculation.h"

#include <QString>

namespace varlo
{

class NumericEdit;

// A field's text as the calculations in calc/ read it.
FieldText FieldTextOf(const NumericEdit &field);

// Puts the outcome of "=" into the result field: the density, or nothing.
void ShowOutcome(NumericEdit &result, const CalculationOutcome &outcome);

} // namespace varlo
