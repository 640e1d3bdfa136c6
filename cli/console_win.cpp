#include "cli/console.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <atomic>

namespace varlo::cli
{

namespace
{

constexpr char EraseLine[] = "\r\x1b[K";

std::atomic<bool> g_lineShown{false};
HANDLE g_terminal = INVALID_HANDLE_VALUE;

// Runs on a thread of its own; returning FALSE hands the event on to the
// default handler, which ends the program.
BOOL WINAPI OnConsoleEvent(DWORD event)
{
    if ((event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) && g_lineShown.load() &&
        g_terminal != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        WriteFile(g_terminal, EraseLine, sizeof EraseLine - 1, &written, nullptr);
    }
    return FALSE;
}

} // namespace

bool IsTerminal(std::FILE *stream)
{
    return _isatty(_fileno(stream)) != 0;
}

void UseBinaryMode(std::FILE *stream)
{
    _setmode(_fileno(stream), _O_BINARY);
}

InterruptCleanup::InterruptCleanup(std::FILE *terminal)
{
    g_terminal = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(terminal)));
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

InterruptCleanup::~InterruptCleanup()
{
    SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
    g_lineShown = false;
    g_terminal = INVALID_HANDLE_VALUE;
}

void InterruptCleanup::setLineShown(bool shown)
{
    g_lineShown = shown;
}

} // namespace varlo::cli
