// The paste's read of another program's X11 clipboard, against an owner this
// test plays itself on a connection of its own, answering as scripted: at
// once, never, late, or halfway through a text sent in pieces. Needs an X
// server (QT_QPA_PLATFORM=xcb under Xvfb).
#include "ui/ClipboardReader.h"

#include <QGuiApplication>
#include <QTest>

#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using varlo::ReadClipboardText;

namespace
{

// A wait for each answer short enough to keep the test quick; the bound of the
// read is what is tested, not its length in seconds.
constexpr std::chrono::milliseconds Wait = 300ms;

// How the scripted owner treats one request it receives.
enum class Answer {
    Now,       // hands over what was asked for
    Never,     // keeps the request unanswered
    Stall,     // INCR: announces the text in pieces, sends the first, then stops
    AfterNext, // answers only once the next request has come (late)
    Refuse,    // answers with no property: no such format
};

} // namespace

Q_DECLARE_METATYPE(std::vector<Answer>)

namespace
{

struct Request {
    xcb_selection_request_event_t event;
    Answer answer;
};

// Owns the clipboard on its own X connection and answers, on a thread of its
// own, the n-th request it receives with script[n] (Now after the script).
class ScriptedOwner
{
public:
    ScriptedOwner(QByteArray text, std::vector<Answer> script)
        : m_text(std::move(text)), m_script(std::move(script)),
          m_connection(xcb_connect(nullptr, nullptr))
    {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        const uint32_t propertyChanges = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                          &propertyChanges);
        m_clipboard = atom("CLIPBOARD");
        m_targets = atom("TARGETS");
        m_utf8 = atom("UTF8_STRING");
        m_incr = atom("INCR");
        xcb_set_selection_owner(m_connection, m_window, m_clipboard, XCB_CURRENT_TIME);
        // A round trip: once it is back, the server has made this window the
        // owner, before any request the reader sends on its own connection.
        const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
            xcb_get_selection_owner_reply(
                m_connection, xcb_get_selection_owner(m_connection, m_clipboard), nullptr),
            &std::free);
        if (!owner || owner->owner != m_window)
            qFatal("the scripted owner did not get the clipboard");
        m_thread = std::thread([this] { serve(); });
    }

    ~ScriptedOwner()
    {
        m_stop = true;
        m_thread.join();
        xcb_disconnect(m_connection);
    }
    ScriptedOwner(const ScriptedOwner &) = delete;
    ScriptedOwner &operator=(const ScriptedOwner &) = delete;

    int requests() const { return m_received; }

private:
    xcb_atom_t atom(const char *name)
    {
        const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(
                m_connection,
                xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
                nullptr),
            &std::free);
        return reply->atom;
    }

    void notify(const xcb_selection_request_event_t &request, xcb_atom_t property)
    {
        xcb_selection_notify_event_t notify{};
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.time = request.time;
        notify.requestor = request.requestor;
        notify.selection = request.selection;
        notify.target = request.target;
        notify.property = property;
        xcb_send_event(m_connection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char *>(&notify));
    }

    void hand(const xcb_selection_request_event_t &request)
    {
        if (request.target == m_targets) {
            const xcb_atom_t formats[] = {m_targets, m_utf8};
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request.requestor,
                                request.property, XCB_ATOM_ATOM, 32, 2, formats);
        } else {
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request.requestor,
                                request.property, m_utf8, 8, static_cast<uint32_t>(m_text.size()),
                                m_text.constData());
        }
        notify(request, request.property);
    }

    // INCR: the size first, then one piece once the requestor took the size;
    // the rest never comes.
    void stallHalfway(const xcb_selection_request_event_t &request)
    {
        const uint32_t size = static_cast<uint32_t>(m_text.size());
        const uint32_t watch = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(m_connection, request.requestor, XCB_CW_EVENT_MASK, &watch);
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request.requestor,
                            request.property, m_incr, 32, 1, &size);
        notify(request, request.property);
        m_pendingPiece = request;
    }

    void answer(const Request &request)
    {
        switch (request.answer) {
        case Answer::Now:
            hand(request.event);
            break;
        case Answer::Refuse:
            notify(request.event, XCB_NONE);
            break;
        case Answer::Stall:
            if (request.event.target == m_targets)
                hand(request.event);
            else
                stallHalfway(request.event);
            break;
        case Answer::Never:
        case Answer::AfterNext:
            break;
        }
    }

    void serve()
    {
        std::vector<Request> late;
        while (!m_stop) {
            xcb_generic_event_t *event = xcb_poll_for_event(m_connection);
            if (event == nullptr) {
                xcb_flush(m_connection);
                std::this_thread::sleep_for(2ms);
                continue;
            }
            const int type = event->response_type & 0x7f;
            if (type == XCB_SELECTION_REQUEST) {
                const auto &request = *reinterpret_cast<xcb_selection_request_event_t *>(event);
                const std::size_t index = static_cast<std::size_t>(m_received++);
                const Answer planned = index < m_script.size() ? m_script[index] : Answer::Now;
                for (const Request &waiting : late)
                    hand(waiting.event); // too late for the request it answers
                late.clear();
                if (planned == Answer::AfterNext)
                    late.push_back({request, planned});
                answer({request, planned});
            } else if (type == XCB_PROPERTY_NOTIFY && m_pendingPiece) {
                const auto &change = *reinterpret_cast<xcb_property_notify_event_t *>(event);
                if (change.window == m_pendingPiece->requestor &&
                    change.atom == m_pendingPiece->property &&
                    change.state == XCB_PROPERTY_DELETE) {
                    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE,
                                        m_pendingPiece->requestor, m_pendingPiece->property, m_utf8,
                                        8, 1, m_text.constData());
                    m_pendingPiece.reset();
                }
            }
            std::free(event);
            xcb_flush(m_connection);
        }
    }

    QByteArray m_text;
    std::vector<Answer> m_script;
    xcb_connection_t *m_connection;
    xcb_window_t m_window = XCB_NONE;
    xcb_atom_t m_clipboard = XCB_NONE;
    xcb_atom_t m_targets = XCB_NONE;
    xcb_atom_t m_utf8 = XCB_NONE;
    xcb_atom_t m_incr = XCB_NONE;
    std::optional<xcb_selection_request_event_t> m_pendingPiece;
    std::atomic<int> m_received{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace

class ClipboardReaderTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readsTheOwnersText();
    void ownerThatStopsAnsweringEndsTheRead_data();
    void ownerThatStopsAnsweringEndsTheRead();
    void lateAnswerIsNotTakenForTheCurrentOne();
    void refusedFormatsGiveNoText();
};

void ClipboardReaderTest::initTestCase()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server (QT_QPA_PLATFORM=xcb under Xvfb)");
}

void ClipboardReaderTest::readsTheOwnersText()
{
    ScriptedOwner owner("368.4", {});
    QCOMPARE(ReadClipboardText(QClipboard::Clipboard, Wait), QStringLiteral("368.4"));
}

// Qt's own read, after a formats list answered at once, would wait its 5 s
// and then find no text, silently; the paste is to fail with the clipboard
// error instead, whichever answer the owner keeps back.
void ClipboardReaderTest::ownerThatStopsAnsweringEndsTheRead_data()
{
    QTest::addColumn<std::vector<Answer>>("script");
    QTest::newRow("no answer at all") << std::vector<Answer>{Answer::Never};
    QTest::newRow("formats answered, then no text")
        << std::vector<Answer>{Answer::Now, Answer::Never};
    QTest::newRow("text sent in pieces stops halfway")
        << std::vector<Answer>{Answer::Stall, Answer::Stall};
}

void ClipboardReaderTest::ownerThatStopsAnsweringEndsTheRead()
{
    QFETCH(std::vector<Answer>, script);
    ScriptedOwner owner("368.4", script);
    QVERIFY_THROWS_EXCEPTION(varlo::EClipboardError,
                             ReadClipboardText(QClipboard::Clipboard, Wait));
}

// The first read gives up on its formats request; its answer comes while the
// second read waits for its own, which the owner then answers too.
void ClipboardReaderTest::lateAnswerIsNotTakenForTheCurrentOne()
{
    ScriptedOwner owner("368.4", {Answer::AfterNext, Answer::Refuse});
    QVERIFY_THROWS_EXCEPTION(varlo::EClipboardError,
                             ReadClipboardText(QClipboard::Clipboard, Wait));
    // The second formats request is refused while the late answer to the
    // first offers text: only the refusal belongs to this read.
    QCOMPARE(ReadClipboardText(QClipboard::Clipboard, Wait), QString());
    QCOMPARE(owner.requests(), 2);
}

void ClipboardReaderTest::refusedFormatsGiveNoText()
{
    ScriptedOwner owner("368.4", {Answer::Refuse});
    QCOMPARE(ReadClipboardText(QClipboard::Clipboard, Wait), QString());
}

QTEST_MAIN(ClipboardReaderTest)
#include "clipboard_reader_test.moc"
