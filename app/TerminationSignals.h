#pragma once

#include <QObject>

class QSocketNotifier;

namespace varlo
{

// Brings the requests to end the program with which a desktop without a
// session manager, or a terminal, ends its programs (SIGTERM, SIGHUP and SIGINT
// on POSIX systems) into the event loop: `received` is emitted on the
// program's thread when the loop sees one. A request that the event loop does
// not finish within a few seconds, because the loop is stuck, is carried out by
// a watchdog outside it, so a desktop can always end the program. A signal
// ignored when the program started (nohup's SIGHUP, SIGINT in a background
// job) stays ignored. One instance at a time; the signals get back the actions
// they had when it goes.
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

    QSocketNotifier *m_notifier = nullptr;
};

} // namespace varlo
