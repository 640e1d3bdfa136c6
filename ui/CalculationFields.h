#pragma once

#include "calc/package_calculation.h"

#include <QString>

namespace varlo
{

class NumericEdit;

// A field's text as the calculations in calc/ read it.
FieldText FieldTextOf(const NumericEdit &field);

// What a screen reader says for the outcome of "=": the density as the result
// field shows it, with its unit, or that there is no result and why.
QString OutcomeAnnouncement(const CalculationOutcome &outcome, const QString &shownResult);

// Puts the outcome of "=" into the result field, the density or nothing, and
// has it spoken to a screen reader's user.
void ShowOutcome(NumericEdit &result, const CalculationOutcome &outcome);

} // namespace varlo
