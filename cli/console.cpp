#include "cli/console.h"

#include <csignal>

#include <signal.h>
#include <unistd.h>

namespace varlo::cli
{

namespace
{

constexpr char EraseLine[] = "\r\x1b[K";

volatile std::sig_atomic_t g_lineShown = 0;
int g_terminal = -1;
struct sigaction g_previous = {};

extern "C" void OnInterrupt(int signal)
{
    if (g_lineShown != 0 && g_terminal >= 0) {
        // write() is safe in a signal handler; a failure leaves nothing to do.
        [[maybe_unused]] const ssize_t written = write(g_terminal, EraseLine, sizeof EraseLine - 1);
    }
    sigaction(SIGINT, &g_previous, nullptr);
    raise(signal);
}

} // namespace

bool IsTerminal(std::FILE *stream)
{
    return isatty(fileno(stream)) == 1;
}

void UseBinaryMode(std::FILE *)
{
    // POSIX streams have no text mode.
}

InterruptCleanup::InterruptCleanup(std::FILE *terminal)
{
    // A program started to ignore interrupts (in the background of a script)
    // keeps ignoring them.
    sigaction(SIGINT, nullptr, &g_previous);
    if (g_previous.sa_handler == SIG_IGN)
        return;
    g_terminal = fileno(terminal);
    struct sigaction action = {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &g_previous);
}

InterruptCleanup::~InterruptCleanup()
{
    if (g_terminal < 0)
        return;
    sigaction(SIGINT, &g_previous, nullptr);
    g_lineShown = 0;
    g_terminal = -1;
}

void InterruptCleanup::setLineShown(bool shown)
{
    g_lineShown = shown ? 1 : 0;
}

} // namespace varlo::cli
