#pragma once

#include <cstdio>

// What varlo-density needs of the console it runs in, one implementation per
// platform: console_posix.cpp, console_windows.cpp.

namespace varlo::density
{

// Whether `stream` is a terminal (a console window on Windows).
bool IsTerminal(std::FILE *stream);

// While one lives, an interrupt (Ctrl-C) first erases the line that
// setLineShown() says is on `terminal`, then ends the program as it would
// have ended without it.
class InterruptCleanup
{
public:
    explicit InterruptCleanup(std::FILE *terminal);
    ~InterruptCleanup();
    InterruptCleanup(const InterruptCleanup &) = delete;
    InterruptCleanup &operator=(const InterruptCleanup &) = delete;

    void setLineShown(bool shown);
};

} // namespace varlo::density
