#pragma once

#include "regional/LocaleSeparators.h"

namespace varlo
{

// Makes the user's current number format the one every field uses.
void ReadSystemSeparators();

} // namespace varlo
