#include "app/TerminationSignals.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>

#include <windows.h>

#include <csignal>
#include <cstdio>
#include <memory>

namespace varlo
{

namespace
{

// Windows ends a session by asking every top-level window with
// WM_QUERYENDSESSION, which Qt answers through its session manager (the
// program agrees: it has nothing to save), and then telling them with
// WM_ENDSESSION. Once that message is answered the process may be ended at any
// moment, with whatever status, and the event loops never return. So the end
// runs here, before the answer: open dialogs are closed as cancelled and the
// process ends with status 0, as at a log-off on Linux.
class SessionEndFilter : public QAbstractNativeEventFilter
{
public:
    explicit SessionEndFilter(TerminationSignals *owner) : m_owner(owner) {}

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "windows_generic_MSG")
            return false;
        const MSG *msg = static_cast<const MSG *>(message);
        if (msg->message != WM_ENDSESSION || msg->wParam == FALSE)
            return false;
        emit m_owner->received(SIGTERM);
        std::fflush(nullptr);
        // Not ExitProcess: it would run the DLLs' teardown under a live
        // application object.
        TerminateProcess(GetCurrentProcess(), 0);
        return true;
    }

private:
    TerminationSignals *m_owner;
};

// The filter of the one instance.
std::unique_ptr<SessionEndFilter> Filter;

} // namespace

// Windows sends no POSIX signals to a windowed program: its end of session
// comes as window messages instead.
TerminationSignals::TerminationSignals(QObject *parent) : QObject(parent)
{
    Filter = std::make_unique<SessionEndFilter>(this);
    QCoreApplication::instance()->installNativeEventFilter(Filter.get());
}

TerminationSignals::~TerminationSignals()
{
    if (QCoreApplication *application = QCoreApplication::instance())
        application->removeNativeEventFilter(Filter.get());
    Filter.reset();
}

} // namespace varlo
