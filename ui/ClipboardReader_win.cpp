#include "ui/ClipboardReader.h"

#include <QGuiApplication>
#include <QMimeData>

#include <windows.h>

#include <chrono>
#include <thread>

namespace varlo
{

namespace
{

// Another program keeps the clipboard open only while it copies or reads, so
// a few short retries ride over that; one that holds it longer fails the paste.
constexpr int OpenAttempts = 5;
constexpr std::chrono::milliseconds OpenRetryPause(20);

class OpenClipboardGuard
{
public:
    OpenClipboardGuard()
    {
        for (int attempt = 0; attempt < OpenAttempts && !m_open; ++attempt) {
            if (attempt > 0)
                std::this_thread::sleep_for(OpenRetryPause);
            m_open = OpenClipboard(nullptr) != FALSE;
        }
    }
    ~OpenClipboardGuard()
    {
        if (m_open)
            CloseClipboard();
    }
    OpenClipboardGuard(const OpenClipboardGuard &) = delete;
    OpenClipboardGuard &operator=(const OpenClipboardGuard &) = delete;

    bool isOpen() const { return m_open; }

private:
    bool m_open = false;
};

// Windows offers every text as CF_UNICODETEXT, converting CF_TEXT and
// CF_OEMTEXT itself; asking needs no open clipboard.
bool HoldsText()
{
    return IsClipboardFormatAvailable(CF_UNICODETEXT) != FALSE;
}

// Only Qt's Windows platform puts Qt's clipboard on the system's; another one
// (offscreen, minimal) keeps a clipboard of the program's own, which is then
// the one to read.
bool QtClipboardIsTheSystems()
{
    return QGuiApplication::platformName() == QLatin1String("windows");
}

} // namespace

// Qt reads the clipboard through OLE and, when another program holds it open,
// gives an empty text: the paste would silently do nothing. So the text is
// read here, with the clipboard opened by the program itself.
QString ReadClipboardText(QClipboard::Mode mode, std::chrono::milliseconds answerWait)
{
    // The wait is for an X11 owner's answers; here the clipboard is opened or not.
    (void)answerWait;
    if (mode == QClipboard::Clipboard && !QtClipboardIsTheSystems())
        return QGuiApplication::clipboard()->text(mode);
    if (mode != QClipboard::Clipboard || !HoldsText())
        return QString();
    // What this program copied is Qt's own, rendered on request.
    if (QGuiApplication::clipboard()->ownsClipboard())
        return QGuiApplication::clipboard()->text(mode);
    const OpenClipboardGuard clipboard;
    if (!clipboard.isOpen())
        throw EClipboardError();
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    if (!data)
        return QString();
    const auto *text = static_cast<const wchar_t *>(GlobalLock(data));
    if (!text)
        return QString();
    // The text ends at its terminating null, or at the end of its memory
    // block when a careless program left that out.
    const SIZE_T capacity = GlobalSize(data) / sizeof(wchar_t);
    SIZE_T length = 0;
    while (length < capacity && text[length] != L'\0')
        ++length;
    QString result = QString::fromWCharArray(text, static_cast<qsizetype>(length));
    GlobalUnlock(data);
    // As Qt gives it: line breaks as "\n".
    result.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return result;
}

bool ClipboardMayHoldText(QClipboard::Mode mode)
{
    if (mode == QClipboard::Clipboard && !QtClipboardIsTheSystems())
        return QGuiApplication::clipboard()->mimeData(mode) &&
               QGuiApplication::clipboard()->mimeData(mode)->hasText();
    return mode == QClipboard::Clipboard && HoldsText();
}

} // namespace varlo
