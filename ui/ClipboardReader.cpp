#include "ui/ClipboardReader.h"

#include <QGuiApplication>
#include <QtGui/qtguiglobal.h>

#if defined(VARLO_HAVE_XCB) && QT_CONFIG(xcb)
#include "ui/X11Connection.h"

#include <algorithm>
#include <memory>
#include <optional>
#define VARLO_X11_SELECTION_READER 1
#endif

namespace varlo
{

namespace
{

bool OwnedByThisProgram(QClipboard::Mode mode)
{
    const QClipboard *clipboard = QGuiApplication::clipboard();
    return mode == QClipboard::Selection ? clipboard->ownsSelection() : clipboard->ownsClipboard();
}

#if defined(VARLO_X11_SELECTION_READER)

using Clock = std::chrono::steady_clock;

// Qt's X11 clipboard waits for another program's answer up to 5 s per request
// and asks more than once for a text, so a frozen owner would freeze the window
// for about 15 s. Another program's selection is therefore read here, on a
// connection of our own (so no event of Qt's is taken away), by the ICCCM
// steps: the owner's list of formats, then the text in the best of them,
// following the owner through a long text sent in pieces (INCR), each answer
// awaited until a deadline. Every request carries a fresh server time, and an
// answer counts only when it names this window, the selection, the format and
// that time, so a late answer to an earlier request is never taken for the
// current one. The connection and its window live as long as the program: an
// owner that wakes up late then answers to a window that still exists rather
// than failing on a vanished one.
class SelectionReader
{
public:
    static SelectionReader *instance()
    {
        static const std::unique_ptr<SelectionReader> reader = open();
        return reader.get();
    }

    ~SelectionReader() { xcb_disconnect(m_connection); }
    SelectionReader(const SelectionReader &) = delete;
    SelectionReader &operator=(const SelectionReader &) = delete;

    xcb_atom_t selectionAtom(QClipboard::Mode mode) const
    {
        return mode == QClipboard::Selection ? xcb_atom_t(XCB_ATOM_PRIMARY) : m_clipboard;
    }

    bool hasOwner(xcb_atom_t selection) const
    {
        const XcbReply<xcb_get_selection_owner_reply_t> reply(xcb_get_selection_owner_reply(
            m_connection, xcb_get_selection_owner(m_connection, selection), nullptr));
        return reply && reply->owner != XCB_NONE;
    }

    // The selection's text; nothing when the owner did not answer in time.
    std::optional<QString> readText(xcb_atom_t selection, std::chrono::milliseconds answerWait)
    {
        const Clock::time_point end = Clock::now() + answerWait * ClipboardReadLimit;
        const auto answerDeadline = [&] { return std::min(Clock::now() + answerWait, end); };
        const std::optional<xcb_timestamp_t> time = serverTime(answerDeadline());
        if (!time)
            return std::nullopt;
        const std::optional<Transfer> formats =
            convert(selection, m_targets, *time, answerWait, end);
        if (!formats)
            return std::nullopt;
        const xcb_atom_t format = textFormat(*formats);
        if (format == XCB_NONE)
            return QString(); // refused, or no text among the formats
        const std::optional<Transfer> text = convert(selection, format, *time, answerWait, end);
        if (!text)
            return std::nullopt;
        if (text->type == XCB_NONE)
            return QString();
        return format == XCB_ATOM_STRING ? QString::fromLatin1(text->data)
                                         : QString::fromUtf8(text->data);
    }

private:
    // What an owner handed over: its type (none for a refusal) and the bytes.
    struct Transfer {
        xcb_atom_t type = XCB_NONE;
        QByteArray data;
    };

    explicit SelectionReader(xcb_connection_t *connection) : m_connection(connection)
    {
        const char *const names[] = {
            "CLIPBOARD", "TARGETS",         "UTF8_STRING",         "text/plain;charset=utf-8",
            "INCR",      "VARLO_CLIPBOARD", "VARLO_CLIPBOARD_TIME"};
        xcb_atom_t *const atoms[] = {&m_clipboard, &m_targets,  &m_utf8,        &m_mimeUtf8,
                                     &m_incr,      &m_property, &m_timeProperty};
        static_assert(std::size(atoms) == std::size(names));
        InternAtoms(m_connection, false, names, atoms);
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        const uint32_t propertyChanges = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                          &propertyChanges);
        xcb_flush(m_connection);
    }

    static std::unique_ptr<SelectionReader> open()
    {
        const char *display = QtX11DisplayName();
        if (!display)
            return nullptr;
        xcb_connection_t *connection = xcb_connect(display, nullptr);
        if (xcb_connection_has_error(connection)) {
            xcb_disconnect(connection);
            return nullptr;
        }
        return std::unique_ptr<SelectionReader>(new SelectionReader(connection));
    }

    bool isPropertyChange(const xcb_generic_event_t &event, xcb_atom_t property,
                          uint8_t state) const
    {
        if ((event.response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto &change = reinterpret_cast<const xcb_property_notify_event_t &>(event);
        return change.window == m_window && change.atom == property && change.state == state;
    }

    // The server's time now: ICCCM asks for a real time in selection requests,
    // and the time is what tells answers to different requests apart.
    std::optional<xcb_timestamp_t> serverTime(Clock::time_point deadline)
    {
        xcb_change_property(m_connection, XCB_PROP_MODE_APPEND, m_window, m_timeProperty,
                            XCB_ATOM_STRING, 8, 0, nullptr);
        xcb_flush(m_connection);
        const auto event =
            NextXcbEvent(m_connection, deadline, [this](const xcb_generic_event_t &e) {
                return isPropertyChange(e, m_timeProperty, XCB_PROPERTY_NEW_VALUE);
            });
        if (!event)
            return std::nullopt;
        return reinterpret_cast<const xcb_property_notify_event_t *>(event.get())->time;
    }

    // Reads and deletes the whole property; the deletion also tells an INCR
    // sender to go on with the next piece.
    Transfer takeProperty()
    {
        Transfer transfer;
        uint32_t offset = 0;
        for (;;) {
            const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
                m_connection,
                xcb_get_property(m_connection, 0, m_window, m_property, XCB_GET_PROPERTY_TYPE_ANY,
                                 offset, 1u << 20),
                nullptr));
            if (!reply)
                break;
            transfer.type = reply->type;
            const int length = xcb_get_property_value_length(reply.get());
            transfer.data.append(static_cast<const char *>(xcb_get_property_value(reply.get())),
                                 length);
            if (reply->bytes_after == 0)
                break;
            offset += static_cast<uint32_t>(length) / 4;
        }
        xcb_delete_property(m_connection, m_window, m_property);
        xcb_flush(m_connection);
        return transfer;
    }

    // Asks the owner of `selection` for it in `target` and waits for the
    // answer to this very request; nothing when an answer is late.
    std::optional<Transfer> convert(xcb_atom_t selection, xcb_atom_t target, xcb_timestamp_t time,
                                    std::chrono::milliseconds answerWait, Clock::time_point end)
    {
        const auto answerDeadline = [&] { return std::min(Clock::now() + answerWait, end); };
        xcb_delete_property(m_connection, m_window, m_property);
        xcb_convert_selection(m_connection, m_window, selection, target, m_property, time);
        xcb_flush(m_connection);
        const auto answer =
            NextXcbEvent(m_connection, answerDeadline(), [&](const xcb_generic_event_t &event) {
                if ((event.response_type & 0x7f) != XCB_SELECTION_NOTIFY)
                    return false;
                const auto &notify = reinterpret_cast<const xcb_selection_notify_event_t &>(event);
                return notify.requestor == m_window && notify.selection == selection &&
                       notify.target == target && notify.time == time &&
                       (notify.property == m_property || notify.property == XCB_NONE);
            });
        if (!answer)
            return std::nullopt;
        if (reinterpret_cast<const xcb_selection_notify_event_t *>(answer.get())->property ==
            XCB_NONE)
            return Transfer{}; // refused
        Transfer transfer = takeProperty();
        if (transfer.type != m_incr)
            return transfer;
        // The owner sends the text in pieces, each when the last is taken,
        // and an empty piece at the end.
        Transfer whole{XCB_NONE, QByteArray()};
        for (;;) {
            const auto piece =
                NextXcbEvent(m_connection, answerDeadline(), [this](const xcb_generic_event_t &e) {
                    return isPropertyChange(e, m_property, XCB_PROPERTY_NEW_VALUE);
                });
            if (!piece)
                return std::nullopt;
            Transfer next = takeProperty();
            if (next.data.isEmpty())
                return whole;
            whole.type = next.type;
            whole.data += next.data;
        }
    }

    // The best text format the owner offers, or none.
    xcb_atom_t textFormat(const Transfer &formats) const
    {
        if (formats.type != XCB_ATOM_ATOM)
            return XCB_NONE;
        const auto *offered = reinterpret_cast<const xcb_atom_t *>(formats.data.constData());
        const auto count = static_cast<std::size_t>(formats.data.size()) / sizeof(xcb_atom_t);
        for (const xcb_atom_t preferred : {m_utf8, m_mimeUtf8, xcb_atom_t(XCB_ATOM_STRING)}) {
            if (preferred != XCB_NONE &&
                std::find(offered, offered + count, preferred) != offered + count)
                return preferred;
        }
        return XCB_NONE;
    }

    xcb_connection_t *m_connection;
    xcb_window_t m_window = XCB_NONE;
    xcb_atom_t m_clipboard = XCB_NONE;
    xcb_atom_t m_targets = XCB_NONE;
    xcb_atom_t m_utf8 = XCB_NONE;
    xcb_atom_t m_mimeUtf8 = XCB_NONE;
    xcb_atom_t m_incr = XCB_NONE;
    xcb_atom_t m_property = XCB_NONE;
    xcb_atom_t m_timeProperty = XCB_NONE;
};

// The reader when another program's X11 selection is to be read, else null:
// other platforms, and what this program copied itself, keep Qt's own path.
SelectionReader *ReaderFor(QClipboard::Mode mode)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb") || OwnedByThisProgram(mode))
        return nullptr;
    return SelectionReader::instance();
}

#endif

} // namespace

QString ReadClipboardText(QClipboard::Mode mode, std::chrono::milliseconds answerWait)
{
#if defined(VARLO_X11_SELECTION_READER)
    if (SelectionReader *reader = ReaderFor(mode)) {
        const xcb_atom_t selection = reader->selectionAtom(mode);
        if (!reader->hasOwner(selection))
            return QString();
        if (std::optional<QString> text = reader->readText(selection, answerWait))
            return *text;
        throw EClipboardError();
    }
#else
    (void)answerWait;
#endif
    return QGuiApplication::clipboard()->text(mode);
}

bool ClipboardMayHoldText(QClipboard::Mode mode)
{
#if defined(VARLO_X11_SELECTION_READER)
    if (SelectionReader *reader = ReaderFor(mode))
        return reader->hasOwner(reader->selectionAtom(mode));
#endif
    return !QGuiApplication::clipboard()->text(mode).isEmpty();
}

} // namespace varlo
