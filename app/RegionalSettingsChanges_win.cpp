#include "app/RegionalSettingsChanges.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QtCore/private/qlocale_p.h>

#include <windows.h>

#include <cwchar>

namespace varlo
{

namespace
{

// Control Panel broadcasts WM_SETTINGCHANGE with "intl" after a change of the
// regional settings. Qt 6.4 reads the decimal and thousands symbols afresh at
// every query but keeps the locale id it started with, and sends no
// LocaleChange on Windows; a new format (German instead of English, say) would
// go unnoticed. Creating and dropping a QSystemLocale makes Qt read the user's
// locale again at the next query.
class RegionalSettingsFilter : public QObject, public QAbstractNativeEventFilter
{
public:
    explicit RegionalSettingsFilter(QCoreApplication *application) : QObject(application)
    {
        application->installNativeEventFilter(this);
    }

    ~RegionalSettingsFilter() override
    {
        if (QCoreApplication *application = QCoreApplication::instance())
            application->removeNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "windows_generic_MSG")
            return false;
        const MSG *msg = static_cast<const MSG *>(message);
        if (msg->message != WM_SETTINGCHANGE || msg->lParam == 0 ||
            std::wcscmp(reinterpret_cast<const wchar_t *>(msg->lParam), L"intl") != 0) {
            return false;
        }
        // Every top-level window gets the message: one renewal for all of them.
        if (!m_pending) {
            m_pending = true;
            QMetaObject::invokeMethod(this, &RegionalSettingsFilter::renew, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void renew()
    {
        m_pending = false;
        {
            const QSystemLocale renewal;
        }
        QEvent change(QEvent::LocaleChange);
        QCoreApplication::sendEvent(parent(), &change);
    }

    bool m_pending = false;
};

} // namespace

void WatchRegionalSettings(QCoreApplication *application)
{
    new RegionalSettingsFilter(application);
}

} // namespace varlo
