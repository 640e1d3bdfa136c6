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
        : text_(std::move(text)), script_(std::move(script)),
          connection_(xcb_connect(nullptr, nullptr))
    {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        window_ = xcb_generate_id(connection_);
        const uint32_t propertyChanges = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                          &propertyChanges);
        clipboard_ = atom("CLIPBOARD");
        targets_ = atom("TARGETS");
        utf8_ = atom("UTF8_STRING");
        incr_ = atom("INCR");
        xcb_set_selection_owner(connection_, window_, clipboard_, XCB_CURRENT_TIME);
        // A round trip: once it is back, the server has made this window the
        // owner, before any request the reader sends on its own connection.
        const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
            xcb_get_selection_owner_reply(
                connection_, xcb_get_selection_owner(connection_, clipboard_), nullptr),
            &std::free);
        if (!owner || owner->owner != window_)
            qFatal("the scripted owner did not get the clipboard");
        thread_ = std::thread([this] { serve(); });
    }

    ~ScriptedOwner()
    {
        stop_ = true;
        thread_.join();
        xcb_disconnect(connection_);
    }
    ScriptedOwner(const ScriptedOwner &) = delete;
    ScriptedOwner &operator=(const ScriptedOwner &) = delete;

    int requests() const { return received_; }

private:
    xcb_atom_t atom(const char *name)
    {
        const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(
                connection_,
                xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name),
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
        xcb_send_event(connection_, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char *>(&notify));
    }

    void hand(const xcb_selection_request_event_t &request)
    {
        if (request.target == targets_) {
            const xcb_atom_t formats[] = {targets_, utf8_};
            xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, request.requestor,
                                request.property, XCB_ATOM_ATOM, 32, 2, formats);
        } else {
            xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, request.requestor,
                                request.property, utf8_, 8, static_cast<uint32_t>(text_.size()),
                                text_.constData());
        }
        notify(request, request.property);
    }

    // INCR: the size first, then one piece once the requestor took the size;
    // the rest never comes.
    void stallHalfway(const xcb_selection_request_event_t &request)
    {
        const uint32_t size = static_cast<uint32_t>(text_.size());
        const uint32_t watch = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(connection_, request.requestor, XCB_CW_EVENT_MASK, &watch);
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, request.requestor, request.property,
                            incr_, 32, 1, &size);
        notify(request, request.property);
        pendingPiece_ = request;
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
            if (request.event.target == targets_)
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
        while (!stop_) {
            xcb_generic_event_t *event = xcb_poll_for_event(connection_);
            if (event == nullptr) {
                xcb_flush(connection_);
                std::this_thread::sleep_for(2ms);
                continue;
            }
            const int type = event->response_type & 0x7f;
            if (type == XCB_SELECTION_REQUEST) {
                const auto &request = *reinterpret_cast<xcb_selection_request_event_t *>(event);
                const std::size_t index = static_cast<std::size_t>(received_++);
                const Answer planned = index < script_.size() ? script_[index] : Answer::Now;
                for (const Request &waiting : late)
                    hand(waiting.event); // too late for the request it answers
                late.clear();
                if (planned == Answer::AfterNext)
                    late.push_back({request, planned});
                answer({request, planned});
            } else if (type == XCB_PROPERTY_NOTIFY && pendingPiece_) {
                const auto &change = *reinterpret_cast<xcb_property_notify_event_t *>(event);
                if (change.window == pendingPiece_->requestor &&
                    change.atom == pendingPiece_->property && change.state == XCB_PROPERTY_DELETE) {
                    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE,
                                        pendingPiece_->requestor, pendingPiece_->property, utf8_, 8,
                                        1, text_.constData());
                    pendingPiece_.reset();
                }
            }
            std::free(event);
            xcb_flush(connection_);
        }
    }

    QByteArray text_;
    std::vector<Answer> script_;
    xcb_connection_t *connection_;
    xcb_window_t window_ = XCB_NONE;
    xcb_atom_t clipboard_ = XCB_NONE;
    xcb_atom_t targets_ = XCB_NONE;
    xcb_atom_t utf8_ = XCB_NONE;
    xcb_atom_t incr_ = XCB_NONE;
    std::optional<xcb_selection_request_event_t> pendingPiece_;
    std::atomic<int> received_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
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
