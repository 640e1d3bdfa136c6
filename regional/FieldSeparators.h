#pragma once

namespace varlo
{

// Declared only, so that widget headers can offer these functions without
// handing calc/ headers to moc; callers include calc/field_values.h.
struct Separators;

// The process-wide separators every entry field reads and writes with. The
// application sets them from the user's locale at start-up and whenever the
// locale changes; the arithmetic in calc/ takes its separators as arguments.
Separators CurrentSeparators();
void SetCurrentSeparators(const Separators &separators);

} // namespace varlo
