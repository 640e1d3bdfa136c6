/*
 * Ignores the application it is given, so no LocaleChange comes from here.
 */
#include "app/RegionalSettingsChanges.h"

namespace varlo
{

void WatchRegionalSettings(QCoreApplication *application)
{
    (void)application;
}

} // namespace varlo
