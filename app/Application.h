#pragma once

#include "ui/ErrorReport.h"

#include <QApplication>
#include <QString>
#include <QTranslator>

#include <deque>

namespace varlo
{

// The program's identity on the desktop, its error report and its end. Every
// error a handler raises reaches reportError (through ReportError); notify() is
// the last guard for whatever still escapes an event handler. The error box is shown from the event
// loop once the event in hand is fully handled, so that an error raised during a
// focus change does not leave the focus half moved; errors raised meanwhile wait
// and are shown one box each, in the order they arose.
class Application : public QApplication, public ErrorSink
{
    Q_OBJECT

public:
    // `argv` carries Qt's own platform options only; the program has none.
    Application(int &argc, char **argv);

    void reportError(std::exception_ptr error) override;
    bool notify(QObject *receiver, QEvent *event) override;

    // Ends the program without asking, as the desktop's session end requires:
    // any open dialog or error box is closed as if cancelled, then every event
    // loop stops and exec() returns 0. Reached by the session manager's quit
    // and by SIGTERM, SIGHUP and SIGINT.
    void endSession();

protected:
    bool event(QEvent *event) override;

private:
    void showPendingErrors();
    void loadQtTranslations();

    std::deque<QString> m_pendingErrors;
    bool m_showingErrors = false;
    bool m_ending = false;
    // Qt's own texts (the fields' context menu, the standard buttons) in the
    // user's language; the program's texts are not translated.
    QTranslator m_qtTranslator;
};

} // namespace varlo
