#pragma once

// The acceptance band as a command line gives it, "LOW:HIGH": read the same by
// varlo-density --range and by varlo-calculator --range.

#include "calc/field_values.h"
#include "lot/summary.h"

#include <optional>
#include <string_view>

namespace varlo::lot
{

// Two package values around a colon, in `separators` (the user's: the values
// are typed), either left empty for an open side; empty unless both read as
// numbers the result field would show and LOW is not above HIGH.
std::optional<DensityRange> ReadRangeArgument(std::string_view text, const Separators &separators);

} // namespace varlo::lot
