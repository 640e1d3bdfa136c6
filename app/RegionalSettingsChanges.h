#pragma once

class QCoreApplication;

namespace varlo
{

// Sends `application` a QEvent::LocaleChange whenever the user changes the
// regional settings while the program runs, with Qt's idea of the system
// locale renewed first. Where the desktop has no such notification (a Linux
// program keeps the locale it started with) it does nothing.
void WatchRegionalSettings(QCoreApplication *application);

} // namespace varlo
