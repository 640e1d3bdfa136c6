#include "app/Application.h"

#include "app/ErrorBox.h"
#include "app/RegionalSettingsChanges.h"
#include "app/TerminationSignals.h"
#include "regional/LocaleSeparators.h"
#include "ui/Artwork.h"

#include <QDialog>
#include <QEvent>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QPixmap>
#include <QScopeGuard>
#include <QWidget>

namespace varlo
{

namespace
{

const char *const ApplicationTitle = "Varlo Calculator";
// The freedesktop name of the program: its .desktop file and its themed icon.
const char *const DesktopName = "org.example.VarloCalculator";

// The window icon at the two sizes the icon file holds, from the freedesktop
// pictures of those sizes (the same pixels as its 32-bit entries): read as PNG,
// which Qt has built in, where the icon file would load the ICO plugin and
// decode all six of its entries before the first window.
QIcon ProgramIcon()
{
    QIcon icon;
    for (const int size : {32, 48}) {
        icon.addPixmap(QPixmap::fromImage(ReadArtwork(
            QStringLiteral(":/assets/icons/hicolor/%1x%1/apps/varlo-calculator.png").arg(size))));
    }
    return icon;
}

} // namespace

Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{
    // The title goes into the application name, not the display name: Qt on X11
    // appends a display name to every window caption.
    setApplicationName(QString::fromLatin1(ApplicationTitle));
    // Where the settings are kept (~/.config/Varlo on Linux, the registry's
    // Software\Varlo on Windows); the domain is reserved, as no real one is ours.
    setOrganizationName(QStringLiteral("Varlo"));
    setOrganizationDomain(QStringLiteral("varlo.example"));
    setDesktopFileName(QString::fromLatin1(DesktopName));
    setWindowIcon(ProgramIcon());
    ReadSystemSeparators();
    WatchRegionalSettings(this);
    loadQtTranslations();
#ifdef VARLO_STRICT_NOTIFY
    SetStrictEventGuard(true);
#endif

    // Nothing is saved, so a commitDataRequest (a log-off that may still be
    // cancelled, or only a saved session) is agreed to by doing nothing; the
    // session really ends with the manager's quit, handled in event().
    auto *termination = new TerminationSignals(this);
    connect(termination, &TerminationSignals::received, this, &Application::endSession);
}

void Application::reportError(std::exception_ptr error)
{
    m_pendingErrors.push_back(ErrorBoxText(ErrorMessage(std::move(error))));
    QMetaObject::invokeMethod(this, &Application::showPendingErrors, Qt::QueuedConnection);
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ReportEscapedError(receiver, event, std::current_exception());
        return false;
    }
}

void Application::endSession()
{
    if (m_ending)
        return;
    m_ending = true;
    m_pendingErrors.clear();
    const QList<QWidget *> windows = topLevelWidgets();
    for (QWidget *window : windows) {
        if (auto *dialog = qobject_cast<QDialog *>(window); dialog && dialog->isVisible()) {
            dialog->reject();
        }
    }
    exit(0);
}

bool Application::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::LocaleChange:
        ReadSystemSeparators();
        loadQtTranslations();
        break;
    case QEvent::Quit:
        // The session manager's end of the session, and quit(): the way every
        // window agrees to, rather than Qt's closing of each window.
        endSession();
        return true;
    default:
        break;
    }
    return QApplication::event(event);
}

void Application::loadQtTranslations()
{
    removeTranslator(&m_qtTranslator);
    if (m_qtTranslator.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        installTranslator(&m_qtTranslator);
    }
}

// Each report queues one call; the first call shows every waiting error in turn,
// and the calls that come while a box is open find nothing left to show. The
// window that was active before the first box owns them all and gets the
// activation back after the last: between two boxes the desktop may not yet
// have handed it back.
void Application::showPendingErrors()
{
    if (m_showingErrors || m_pendingErrors.empty()) {
        return;
    }
    m_showingErrors = true;
    const auto done = qScopeGuard([this] { m_showingErrors = false; });
    const ActiveFocus before;
    while (!m_pendingErrors.empty() && !m_ending) {
        const QString text = m_pendingErrors.front();
        m_pendingErrors.pop_front();
        ShowErrorBox(text, before.window());
    }
    if (!m_ending) {
        before.restore();
    }
}

} // namespace varlo
