#pragma once

#include <cstdio>

// What varlo-density needs of the console it runs in, one implementation per
// platform: console.cpp, and console_win.cpp in its place on Windows.

namespace varlo::cli
{

// Whether `stream` is a terminal (a console window on Windows).
bool IsTerminal(std::FILE *stream);

// Makes `stream` pass bytes unchanged: a lot's CSV keeps its own line ends.
// Windows' C runtime opens the standard streams in text mode, which writes
// LF as CRLF (so CRLF as CR CR LF) and reads CRLF as LF and Ctrl+Z as the end.
void UseBinaryMode(std::FILE *stream);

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

} // namespace varlo::cli
