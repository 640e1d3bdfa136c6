#include "app/TerminationSignals.h"

#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <thread>
#endif

namespace varlo
{

#ifdef Q_OS_UNIX

namespace
{

constexpr std::array HandledSignals{SIGTERM, SIGHUP, SIGINT};
// How long the event loop has to end the program after a signal.
constexpr int WatchdogGraceMilliseconds = 3000;

// The handler writes each signal's number into two socket pairs: one read by
// the event loop, one by the watchdog thread. Both are opened once and stay
// open as long as the process, so a handler never writes into a closed
// descriptor, nor into one the number of which was given to another file.
struct SignalSockets {
    int loop[2] = {-1, -1};     // [0] written by the handler, [1] read by the loop
    int watchdog[2] = {-1, -1}; // [0] written by the handler, [1] read by the watchdog

    bool open()
    {
        if (loop[0] >= 0)
            return true;
        return socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, loop) == 0 &&
               socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, watchdog) == 0;
    }
};

SignalSockets Sockets;
// The actions the signals had before the instance took them, and whether it did.
struct PreviousAction {
    struct sigaction action {
    };
    bool replaced = false;
};
std::array<PreviousAction, HandledSignals.size()> PreviousActions;
// Never destroyed with the other statics: a watchdog that is still needed then
// must not end the program by being a joinable thread destroyed.
std::thread *Watchdog = nullptr;
// Set once a signal has arrived: the program is ending, and the watchdog must
// outlive the instance.
std::atomic<bool> Ending{false};

extern "C" void WriteSignalNumber(int signal)
{
    const int savedErrno = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    Ending.store(true);
    // A full socket already holds an end request: losing this one changes nothing.
    [[maybe_unused]] ssize_t written = write(Sockets.loop[0], &number, 1);
    written = write(Sockets.watchdog[0], &number, 1);
    errno = savedErrno;
}

// Waits for a signal's number (0 asks it to stop); after a signal it gives the
// event loop its grace, then ends the process by the signal's default action,
// as if the program had never caught it.
void WatchOverTheEnd()
{
    for (;;) {
        pollfd readable{Sockets.watchdog[1], POLLIN, 0};
        if (poll(&readable, 1, -1) < 0 && errno != EINTR)
            return;
        unsigned char number = 0;
        const ssize_t got = read(Sockets.watchdog[1], &number, 1);
        if (got == 1 && number == 0)
            return;
        if (got != 1)
            continue;
        // Signals that come meanwhile do not extend the grace.
        pollfd never{-1, 0, 0};
        poll(&never, 0, WatchdogGraceMilliseconds);
        static const char message[] =
            "varlo-calculator: the event loop did not end the program in time; ending it now\n";
        [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, message, sizeof message - 1);
        std::signal(number, SIG_DFL);
        kill(getpid(), number);
        _exit(128 + number); // reached only if the signal is blocked everywhere
    }
}

// A watchdog that has seen a signal keeps watching, in case the rest of the
// way out hangs.
void StopWatchdog()
{
    if (Watchdog == nullptr || Ending.load())
        return;
    const unsigned char stop = 0;
    if (write(Sockets.watchdog[0], &stop, 1) != 1)
        return;
    Watchdog->join();
    delete Watchdog;
    Watchdog = nullptr;
}

} // namespace

TerminationSignals::TerminationSignals(QObject *parent) : QObject(parent)
{
    if (!Sockets.open()) {
        std::perror("varlo-calculator: socketpair");
        return;
    }
    m_notifier = new QSocketNotifier(Sockets.loop[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readSignal);
    if (Watchdog == nullptr)
        Watchdog = new std::thread(WatchOverTheEnd);

    struct sigaction action {
    };
    action.sa_handler = WriteSignalNumber;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < HandledSignals.size(); ++i) {
        PreviousAction &previous = PreviousActions[i];
        previous.replaced = false;
        if (sigaction(HandledSignals[i], nullptr, &previous.action) != 0 ||
            previous.action.sa_handler == SIG_IGN)
            continue;
        previous.replaced = sigaction(HandledSignals[i], &action, nullptr) == 0;
    }
}

TerminationSignals::~TerminationSignals()
{
    if (!m_notifier)
        return;
    for (std::size_t i = 0; i < HandledSignals.size(); ++i) {
        if (PreviousActions[i].replaced)
            sigaction(HandledSignals[i], &PreviousActions[i].action, nullptr);
        PreviousActions[i].replaced = false;
    }
    StopWatchdog();
    delete m_notifier;
}

void TerminationSignals::readSignal()
{
    unsigned char number = 0;
    while (read(Sockets.loop[1], &number, 1) == 1)
        emit received(number);
}

#else

TerminationSignals::TerminationSignals(QObject *parent) : QObject(parent)
{
}
TerminationSignals::~TerminationSignals() = default;
void TerminationSignals::readSignal()
{
}

#endif

} // namespace varlo
