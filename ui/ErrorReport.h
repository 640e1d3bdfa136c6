#pragma once

#include <QString>

#include <exception>
#include <utility>

class QEvent;
class QObject;

namespace varlo
{

// Whatever shows errors to the user. The application object implements it; a
// test application can implement it to record errors instead.
class ErrorSink
{
public:
    virtual ~ErrorSink() = default;
    virtual void reportError(std::exception_ptr error) = 0;
};

// The message an error carries: what() as UTF-8 for a standard exception.
QString ErrorMessage(std::exception_ptr error);

// Hands an error to the running application's ErrorSink (the QApplication
// instance, when it implements one). Without a sink the error is written to
// standard error, so nothing is lost silently.
void ReportError(std::exception_ptr error);

// The last guard, in the application's notify(), for an error that escaped the
// handler of `event` sent to `receiver`: every handler is to report its own
// errors, as Qt's frames skip their cleanup when an exception passes. Leniently,
// the error is reported as any other. Strictly (debug builds and the tests, so
// that any escape is found), the program stops with a message naming the event
// and the receiver.
void ReportEscapedError(const QObject *receiver, const QEvent *event, std::exception_ptr error);
void SetStrictEventGuard(bool strict);

// Runs `action` where Qt calls into our code, so that no exception crosses Qt's
// event or signal machinery: anything thrown goes to ReportError.
template <typename Action> void CallReportingErrors(Action &&action) noexcept
{
    try {
        std::forward<Action>(action)();
    } catch (...) {
        ReportError(std::current_exception());
    }
}

} // namespace varlo
