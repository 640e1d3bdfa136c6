/*
 * Links the calculators' fields to the calculation: field text goes in as UTF-16, and the outcome
 * comes back as a shown number and a spoken sentence.
 */
#include "ui/CalculationFields.h"

#include "ui/NumericEdit.h"
#include "ui/ResultAnnouncement.h"

#include <QCoreApplication>

namespace varlo
{

FieldText FieldTextOf(const NumericEdit &field)
{
    return field.text().toStdU16String();
}

QString OutcomeAnnouncement(const CalculationOutcome &outcome, const QString &shownResult)
{
    switch (outcome.status) {
    case CalculationStatus::Density:
        return QCoreApplication::translate("varlo", "Average winding density %1 grams per cubic "
                                                    "decimetre")
            .arg(shownResult);
    case CalculationStatus::NoRoomForYarn:
        return QCoreApplication::translate("varlo", "No result: no room for yarn");
    case CalculationStatus::NoYarnWeight:
        return QCoreApplication::translate("varlo", "No result: no yarn weight");
    }
    // The switch has no default, so compilers can warn when a new status is left out; such a value
    // would give an empty announcement.
    return {};
}

void ShowOutcome(NumericEdit &result, const CalculationOutcome &outcome)
{
    if (outcome.status == CalculationStatus::Density)
        result.setNumberValue(outcome.density);
    else
        result.clear();
    // Must follow the update above: the text is read back from the field, so speech has the
    // displayed rounding.
    ResultAnnouncement::of(result.window()).announce(OutcomeAnnouncement(outcome, result.text()));
}

} // namespace varlo
