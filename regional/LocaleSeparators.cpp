/*
 * Turns the symbols a QLocale reports into Separators and stores the system's pair process-wide.
 */
#include "regional/LocaleSeparators.h"

#include "regional/FieldSeparators.h"

#include <QLocale>
#include <QString>

namespace varlo
{

namespace
{

FieldTextView AsFieldText(const QString &text)
{
    return FieldTextView(QStringView(text).utf16(), static_cast<std::size_t>(text.size()));
}

} // namespace

Separators SeparatorsOf(const QLocale &locale)
{
    // Both strings need names here: AsFieldText() returns views that point into their storage.
    const QString decimal = locale.decimalPoint();
    const QString group = locale.groupSeparator();
    return Separators::fromLocaleSymbols(AsFieldText(decimal), AsFieldText(group));
}

void ReadSystemSeparators()
{
    SetCurrentSeparators(SeparatorsOf(QLocale::system()));
}

} // namespace varlo
