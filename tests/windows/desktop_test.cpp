// The Windows program's own desktop services, on Qt's Windows platform under
// Wine: the clipboard held open by another program, and a change of the
// regional settings while the program runs.

#include "app/Application.h"
#include "calc/field_values.h"
#include "regional/FieldSeparators.h"
#include "ui/ClipboardReader.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTest>
#include <QWidget>

#include <windows.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

using varlo::ClipboardMayHoldText;
using varlo::CurrentSeparators;
using varlo::EClipboardError;
using varlo::ReadClipboardText;

namespace
{

// Another program's hold on the clipboard: a thread of its own, with a window
// of its own, opens it, puts `text` on it (or empties it) and keeps it open
// until release().
class ClipboardHolder
{
public:
    explicit ClipboardHolder(const wchar_t *text)
    {
        m_thread = std::thread([this, text] { hold(text); });
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_ready; });
    }

    ~ClipboardHolder()
    {
        release();
        m_thread.join();
    }

    ClipboardHolder(const ClipboardHolder &) = delete;
    ClipboardHolder &operator=(const ClipboardHolder &) = delete;

    bool holds() const { return m_holds; }

    void release()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_released = true;
        }
        m_changed.notify_all();
    }

private:
    void hold(const wchar_t *text)
    {
        HWND window = CreateWindowExW(0, L"STATIC", L"holder", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                      nullptr, nullptr);
        bool opened = window && OpenClipboard(window);
        if (opened && EmptyClipboard() && text) {
            const std::size_t bytes = (std::wcslen(text) + 1) * sizeof(wchar_t);
            HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, bytes);
            std::memcpy(GlobalLock(data), text, bytes);
            GlobalUnlock(data);
            opened = SetClipboardData(CF_UNICODETEXT, data) != nullptr;
        }
        {
            const std::lock_guard lock(m_mutex);
            m_holds = opened;
            m_ready = true;
        }
        m_changed.notify_all();
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_released; });
        if (opened)
            CloseClipboard();
        if (window)
            DestroyWindow(window);
    }

    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_ready = false;
    bool m_released = false;
    bool m_holds = false;
};

std::wstring LocaleInfo(LCTYPE type)
{
    wchar_t value[16] = {};
    GetLocaleInfoW(LOCALE_USER_DEFAULT, type, value, 16);
    return value;
}

// What Control Panel does when the user changes the number format.
void ChangeRegionalSettings(const std::wstring &decimal, const std::wstring &thousands)
{
    SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, decimal.c_str());
    SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, thousands.c_str());
    SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"intl"),
                        SMTO_ABORTIFHUNG, 2000, nullptr);
}

} // namespace

class DesktopTest : public QObject
{
    Q_OBJECT

private slots:
    void clipboardHeldOpenByAnotherProgramFailsThePaste();
    void emptyClipboardHeldOpenIsNoText();
    void clipboardTextComesWithQtsLineBreaks();
    void regionalSettingsChangeReachesTheFields();
};

void DesktopTest::clipboardHeldOpenByAnotherProgramFailsThePaste()
{
    ClipboardHolder holder(L"12");
    QVERIFY(holder.holds());
    QVERIFY(ClipboardMayHoldText(QClipboard::Clipboard));
    QElapsedTimer elapsed;
    elapsed.start();
    QVERIFY_THROWS_EXCEPTION(EClipboardError, ReadClipboardText(QClipboard::Clipboard));
    // A few short retries, not a frozen window.
    QVERIFY2(elapsed.elapsed() < 1000, qPrintable(QString::number(elapsed.elapsed())));

    holder.release();
    QTRY_COMPARE(ReadClipboardText(QClipboard::Clipboard), QStringLiteral("12"));
}

void DesktopTest::emptyClipboardHeldOpenIsNoText()
{
    ClipboardHolder holder(nullptr);
    QVERIFY(holder.holds());
    QVERIFY(!ClipboardMayHoldText(QClipboard::Clipboard));
    QCOMPARE(ReadClipboardText(QClipboard::Clipboard), QString());
}

void DesktopTest::clipboardTextComesWithQtsLineBreaks()
{
    {
        ClipboardHolder holder(L"1\r\n2");
        QVERIFY(holder.holds());
    }
    QCOMPARE(ReadClipboardText(QClipboard::Clipboard), QStringLiteral("1\n2"));
    // The selection is X11's; Windows has none.
    QCOMPARE(ReadClipboardText(QClipboard::Selection), QString());
}

void DesktopTest::regionalSettingsChangeReachesTheFields()
{
    // Windows sends the notification to top-level windows.
    QWidget window;
    window.winId();
    const std::wstring decimal = LocaleInfo(LOCALE_SDECIMAL);
    const std::wstring thousands = LocaleInfo(LOCALE_STHOUSAND);
    const auto restore = qScopeGuard([&] { ChangeRegionalSettings(decimal, thousands); });
    ChangeRegionalSettings(L".", L",");
    QTRY_COMPARE(CurrentSeparators().decimal, u'.');
    QCOMPARE(CurrentSeparators().thousands, u',');

    ChangeRegionalSettings(L",", L".");
    QTRY_COMPARE(CurrentSeparators().decimal, u',');
    QCOMPARE(CurrentSeparators().thousands, u'.');

    // A customised symbol of the same locale: an apostrophe for thousands.
    ChangeRegionalSettings(L".", L"'");
    QTRY_COMPARE(CurrentSeparators().decimal, u'.');
    QCOMPARE(CurrentSeparators().thousands, u'\'');
}

int main(int argc, char *argv[])
{
    varlo::Application application(argc, argv);
    DesktopTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "desktop_test.moc"
