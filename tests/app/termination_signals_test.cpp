#include "app/TerminationSignals.h"

#include <QProcess>
#include <QTest>

#include <csignal>

using varlo::TerminationSignals;

namespace
{

extern "C" void RecordingHandler(int)
{
}

// The action `signal` has now.
struct sigaction ActionOf(int signal)
{
    struct sigaction action {
    };
    sigaction(signal, nullptr, &action);
    return action;
}

// Sets `signal`'s action for the scope, and puts back the one before.
class ScopedAction
{
public:
    ScopedAction(int signal, void (*handler)(int)) : m_signal(signal)
    {
        struct sigaction action {
        };
        action.sa_handler = handler;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, &m_saved);
    }
    ~ScopedAction() { sigaction(m_signal, &m_saved, nullptr); }
    ScopedAction(const ScopedAction &) = delete;
    ScopedAction &operator=(const ScopedAction &) = delete;

private:
    int m_signal;
    struct sigaction m_saved {
    };
};

} // namespace

class TerminationSignalsTest : public QObject
{
    Q_OBJECT

private slots:
    void signalIgnoredAtStartStaysIgnored_data();
    void signalIgnoredAtStartStaysIgnored();
    void givesBackThePreviousActions();
    void watchdogEndsAProgramWhoseEventLoopIsStuck();
};

// nohup starts a program with SIGHUP ignored, a shell its background jobs with
// SIGINT ignored: the user asked for the program to survive those.
void TerminationSignalsTest::signalIgnoredAtStartStaysIgnored_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGHUP under nohup") << SIGHUP;
    QTest::newRow("SIGINT in a background job") << SIGINT;
}

void TerminationSignalsTest::signalIgnoredAtStartStaysIgnored()
{
    QFETCH(int, signal);
    const ScopedAction ignored(signal, SIG_IGN);
    TerminationSignals termination;
    QVERIFY(ActionOf(signal).sa_handler == SIG_IGN);
    QVERIFY(ActionOf(SIGTERM).sa_handler != SIG_IGN);
}

void TerminationSignalsTest::givesBackThePreviousActions()
{
    const ScopedAction term(SIGTERM, RecordingHandler);
    const ScopedAction hup(SIGHUP, SIG_DFL);
    {
        TerminationSignals termination;
        QVERIFY(ActionOf(SIGTERM).sa_handler != RecordingHandler);
    }
    QVERIFY(ActionOf(SIGTERM).sa_handler == RecordingHandler);
    QVERIFY(ActionOf(SIGHUP).sa_handler == SIG_DFL);
}

// The helper's event loop never runs again after it says "wedged"; SIGTERM
// must still end it, by the watchdog, within its grace of a few seconds. The
// wait allowed here is far longer, so that only a program that never ends
// fails, not a slow machine.
void TerminationSignalsTest::watchdogEndsAProgramWhoseEventLoopIsStuck()
{
    QProcess helper;
    helper.setProgram(QStringLiteral(VARLO_WEDGED_LOOP));
    helper.start();
    QVERIFY(helper.waitForStarted());
    QVERIFY(helper.waitForReadyRead(30000));
    QCOMPARE(helper.readAllStandardOutput().trimmed(), QByteArray("wedged"));

    ::kill(static_cast<pid_t>(helper.processId()), SIGTERM);
    const bool ended = helper.waitForFinished(60000);
    if (!ended) {
        helper.kill();
        helper.waitForFinished();
    }
    QVERIFY2(ended, "SIGTERM did not end a program whose event loop is stuck");
    QCOMPARE(helper.exitStatus(), QProcess::CrashExit); // ended by the signal itself
    QVERIFY(helper.readAllStandardError().contains("did not end the program in time"));
}

QTEST_GUILESS_MAIN(TerminationSignalsTest)
#include "termination_signals_test.moc"
