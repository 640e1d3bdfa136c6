#include "app/TerminationSignals.h"

#include <QSocketNotifier>

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>

namespace varlo
{

namespace
{

constexpr int HandledSignals[] = {SIGTERM, SIGHUP, SIGINT};

// [0] is written by the handler, [1] read by the notifier.
int SignalSocket[2] = {-1, -1};

extern "C" void WriteSignalNumber(int signal)
{
    const int savedErrno = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    // A full socket already holds an end request: losing this one changes nothing.
    [[maybe_unused]] const ssize_t written = write(SignalSocket[0], &number, 1);
    errno = savedErrno;
}

} // namespace

TerminationSignals::TerminationSignals(QObject *parent) : QObject(parent)
{
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, SignalSocket) != 0) {
        std::perror("varlo-calculator: socketpair");
        return;
    }
    notifier_ = new QSocketNotifier(SignalSocket[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::readSignal);

    struct sigaction action {
    };
    action.sa_handler = WriteSignalNumber;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : HandledSignals)
        sigaction(signal, &action, nullptr);
}

TerminationSignals::~TerminationSignals()
{
    if (!notifier_)
        return;
    for (const int signal : HandledSignals)
        std::signal(signal, SIG_DFL);
    delete notifier_;
    close(SignalSocket[0]);
    close(SignalSocket[1]);
    SignalSocket[0] = SignalSocket[1] = -1;
}

void TerminationSignals::readSignal()
{
    unsigned char number = 0;
    while (read(SignalSocket[1], &number, 1) == 1)
        emit received(number);
}

} // namespace varlo
