#include "ui/CalculationFields.h"

#include "ui/NumericEdit.h"

namespace varlo
{

FieldText FieldTextOf(const NumericEdit &field)
{
    return field.text().toStdU16String();
}

void ShowOutcome(NumericEdit &result, const CalculationOutcome &outcome)
{
    if (outcome.status == CalculationStatus::Density)
        result.setNumberValue(outcome.density);
    else
        result.Clear();
}

} // namespace varlo
