/*
 * Reads the system locale itself, not QLocale's default, into the shared separators.
 */
#include "app/LocaleSeparators.h"

#include "ui/FieldSeparators.h"

#include <QLocale>

namespace varlo
{

void ReadSystemSeparators()
{
    SetCurrentSeparators(SeparatorsOf(QLocale::system()));
}

} // namespace varlo
