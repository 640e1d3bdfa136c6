/*
 * One value with static storage, ready before any dynamic initialisation, is copied out and in
 * whole.
 */
#include "regional/FieldSeparators.h"

#include "calc/field_values.h"

namespace varlo
{

namespace
{

constinit Separators currentSeparators;

} // namespace

Separators CurrentSeparators()
{
    return currentSeparators;
}

void SetCurrentSeparators(const Separators &separators)
{
    currentSeparators = separators;
}

} // namespace varlo
