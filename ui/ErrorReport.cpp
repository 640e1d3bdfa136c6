/*
 * Turns a caught exception into a message and routes it to the application's sink, to standard
 * error or, under the strict guard, to a fatal stop.
 */
#include "ui/ErrorReport.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaEnum>

#include <cstdio>
#include <string>

namespace varlo
{

namespace
{

bool StrictGuard = false;

} // namespace

QString ErrorMessage(std::exception_ptr error)
{
    // Rethrowing recovers the stored exception's type for the handlers below; the pointer must not
    // be null, as rethrowing null is undefined.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unexpected error of unknown kind");
    }
}

void SetStrictEventGuard(bool strict)
{
    StrictGuard = strict;
}

void ReportEscapedError(const QObject *receiver, const QEvent *event, std::exception_ptr error)
{
    if (!StrictGuard) {
        ReportError(std::move(error));
        return;
    }
    // Null for a value the enum does not name: type 1001 prints as "(user type) (1001)".
    const char *eventName = QMetaEnum::fromType<QEvent::Type>().valueToKey(event->type());
    qFatal("varlo: an error escaped an event handler, event %s (%d), receiver %s \"%s\": %s",
           eventName ? eventName : "(user type)", static_cast<int>(event->type()),
           receiver ? receiver->metaObject()->className() : "(none)",
           receiver ? qPrintable(receiver->objectName()) : "", qPrintable(ErrorMessage(error)));
}

void ReportError(std::exception_ptr error)
{
    // The cast also gives null when no application object exists, so such errors go to standard
    // error.
    if (auto *sink = dynamic_cast<ErrorSink *>(QCoreApplication::instance())) {
        sink->reportError(std::move(error));
        return;
    }
    std::fprintf(stderr, "varlo: unreported error: %s\n", qPrintable(ErrorMessage(error)));
}

} // namespace varlo
