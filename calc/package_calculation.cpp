/*
 * Turns the field texts of a cylindrical or conical package into a winding density and its display
 * text. Each calculation reads its dimensions, forms a net volume and hands it to DensityFor,
 * which picks the status. ResultText then writes the number only for a density. A field beyond the
 * double range throws EOverflow through all of this.
 */
#include "calc/package_calculation.h"

#include "calc/density.h"

#include <optional>

namespace varlo
{

namespace
{

// The common end of both calculations: without room for yarn the weight is not
// even read, so an unreadable weight cannot raise an error then.
CalculationOutcome DensityFor(float netVolume, FieldTextView yarnWeight,
                              const Separators &separators)
{
    // The negated comparison also catches a NaN volume, which "netVolume <= 0" would let through.
    if (!(netVolume > 0.0f))
        return {CalculationStatus::NoRoomForYarn};
    const double weight = ReadNumberValue(yarnWeight, separators);
    if (const std::optional<double> density = WindingDensity(weight, netVolume))
        return {CalculationStatus::Density, *density};
    return {CalculationStatus::NoYarnWeight};
}

} // namespace

CalculationOutcome CalculateCylindrical(const CylindricalFields &fields,
                                        const Separators &separators)
{
    // An empty or unreadable dimension reads as 0 and still enters the volume.
    const double packageDiameter = ReadNumberValue(fields.packageDiameter, separators);
    const double tubeDiameter = ReadNumberValue(fields.tubeDiameter, separators);
    const double traverse = ReadNumberValue(fields.traverse, separators);
    const float netVolume = CilindricVolume(packageDiameter, tubeDiameter, traverse);
    return DensityFor(netVolume, fields.yarnWeight, separators);
}

CalculationOutcome CalculateConical(const ConicalFields &fields, const Separators &separators)
{
    // Read in the order the volume is formed: the tube first.
    const double maxTubeDiameter = ReadNumberValue(fields.maxTubeDiameter, separators);
    const double minTubeDiameter = ReadNumberValue(fields.minTubeDiameter, separators);
    const double traverse = ReadNumberValue(fields.traverse, separators);
    const double maxPackageDiameter = ReadNumberValue(fields.maxPackageDiameter, separators);
    const double minPackageDiameter = ReadNumberValue(fields.minPackageDiameter, separators);
    // The package diameters come first here, although the tube was read first. All five arguments
    // are doubles, so the compiler would not notice a swap.
    const float netVolume = ConicVolume(maxPackageDiameter, minPackageDiameter, traverse,
                                        maxTubeDiameter, minTubeDiameter);
    return DensityFor(netVolume, fields.yarnWeight, separators);
}

FieldText ResultText(const CalculationOutcome &outcome, int precision, const Separators &separators)
{
    // Any other status gives an empty text, so its density value is never shown. An infinite or
    // NaN density would make the formatting throw EInvalidOp.
    if (outcome.status != CalculationStatus::Density)
        return {};
    return WriteNumberValue(outcome.density, precision, separators);
}

} // namespace varlo
