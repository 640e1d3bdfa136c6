#pragma once

#include "calc/field_values.h"

class QLocale;

namespace varlo
{

// The decimal and thousands separators of a locale's number format.
Separators SeparatorsOf(const QLocale &locale);

} // namespace varlo
