#pragma once

#include <QObject>

class QSocketNotifier;

namespace varlo
{

// Brings SIGTERM, SIGHUP and SIGINT, with which a desktop without a session
// manager or a terminal ends its programs, into the event loop: the handler only
// writes the signal's number into a socket pair, and `received` is emitted on
// the program's thread when the loop reads it. One instance at a time; the
// signals get their default action back when it goes.
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

signals:
    void received(int signal);

private:
    void readSignal();

    QSocketNotifier *notifier_ = nullptr;
};

} // namespace varlo
