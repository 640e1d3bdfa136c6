#pragma once

namespace varlo
{

// What the start finds of the desktop around it. Qt chooses the platform and
// opens the display itself; these only change how a start that cannot go on
// ends, and keep the start from leaving anything behind.

// Held while the application object is created. Where Qt can open no display
// with any platform it tries, it gives up with an abort and a core dump after
// several lines on standard error; instead the program writes one line, saying
// which display it looked for and what Qt and the display library reported, and
// ends with status 1. When the application object is created, whatever was
// written meanwhile reaches standard error as it came.
class DisplayFailureReport
{
public:
    DisplayFailureReport();
    ~DisplayFailureReport();
    DisplayFailureReport(const DisplayFailureReport &) = delete;
    DisplayFailureReport &operator=(const DisplayFailureReport &) = delete;
};

// With no session bus address known, keeps the bus library from launching a
// bus that would outlive the program and write files under ~/.dbus. A known
// address, or the user's bus at $XDG_RUNTIME_DIR/bus, stays in use.
void KeepSessionBusFromAutolaunching();

} // namespace varlo
