#include "ui/ClipboardReader.h"

#include <QGuiApplication>

#ifdef VARLO_HAVE_XCB
#include <QtGui/qguiapplication_platform.h>

#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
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

#ifdef VARLO_HAVE_XCB

// Qt's X11 clipboard waits for another program's answer up to 5 s per request
// and asks more than once for a text, so a frozen owner freezes the window for
// about 15 s. Before Qt reads, the owner is asked for its list of formats on a
// connection of our own, where the wait has our deadline and no event of Qt's
// is taken away. The connection and its window live as long as the program:
// an owner that wakes up late then answers to a window that still exists
// rather than failing on a vanished one.
class SelectionProbe
{
public:
    static SelectionProbe *instance()
    {
        static const std::unique_ptr<SelectionProbe> probe = open();
        return probe.get();
    }

    ~SelectionProbe() { xcb_disconnect(connection_); }
    SelectionProbe(const SelectionProbe &) = delete;
    SelectionProbe &operator=(const SelectionProbe &) = delete;

    xcb_atom_t selectionAtom(QClipboard::Mode mode) const
    {
        return mode == QClipboard::Selection ? xcb_atom_t(XCB_ATOM_PRIMARY) : clipboard_;
    }

    bool hasOwner(xcb_atom_t selection) const
    {
        xcb_get_selection_owner_reply_t *reply = xcb_get_selection_owner_reply(
            connection_, xcb_get_selection_owner(connection_, selection), nullptr);
        const bool owned = reply && reply->owner != XCB_NONE;
        std::free(reply);
        return owned;
    }

    // Whether the owner answers a request for its formats before `wait` ends.
    // An answer that refuses counts: the owner is alive and Qt finds no text.
    bool ownerAnswers(xcb_atom_t selection, std::chrono::milliseconds wait)
    {
        discardEvents(); // late answers to earlier requests
        xcb_convert_selection(connection_, window_, selection, targets_, property_,
                              XCB_CURRENT_TIME);
        xcb_flush(connection_);
        const auto deadline = std::chrono::steady_clock::now() + wait;
        for (;;) {
            while (xcb_generic_event_t *event = xcb_poll_for_event(connection_)) {
                const bool answer =
                    (event->response_type & 0x7f) == XCB_SELECTION_NOTIFY &&
                    reinterpret_cast<xcb_selection_notify_event_t *>(event)->selection == selection;
                std::free(event);
                if (answer)
                    return true;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || xcb_connection_has_error(connection_))
                return false;
            pollfd descriptor{xcb_get_file_descriptor(connection_), POLLIN, 0};
            poll(&descriptor, 1, static_cast<int>(left.count()));
        }
    }

private:
    explicit SelectionProbe(xcb_connection_t *connection) : connection_(connection)
    {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        window_ = xcb_generate_id(connection_);
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        clipboard_ = intern("CLIPBOARD");
        targets_ = intern("TARGETS");
        property_ = intern("VARLO_CLIPBOARD_PROBE");
    }

    // The display Qt uses, which `-display` may have chosen instead of DISPLAY.
    static std::unique_ptr<SelectionProbe> open()
    {
        const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        Display *display = x11 ? x11->display() : nullptr;
        if (!display)
            return nullptr;
        xcb_connection_t *connection = xcb_connect(XDisplayString(display), nullptr);
        if (xcb_connection_has_error(connection)) {
            xcb_disconnect(connection);
            return nullptr;
        }
        return std::unique_ptr<SelectionProbe>(new SelectionProbe(connection));
    }

    xcb_atom_t intern(const char *name) const
    {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            connection_,
            xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_NONE);
        std::free(reply);
        return atom;
    }

    void discardEvents()
    {
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection_))
            std::free(event);
    }

    xcb_connection_t *connection_;
    xcb_window_t window_ = XCB_NONE;
    xcb_atom_t clipboard_ = XCB_NONE;
    xcb_atom_t targets_ = XCB_NONE;
    xcb_atom_t property_ = XCB_NONE;
};

// The probe when another program's X11 selection is to be read, else null:
// other platforms, and what this program copied itself, keep Qt's own path.
SelectionProbe *ProbeFor(QClipboard::Mode mode)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb") || OwnedByThisProgram(mode))
        return nullptr;
    return SelectionProbe::instance();
}

#endif

} // namespace

QString ReadClipboardText(QClipboard::Mode mode)
{
#ifdef VARLO_HAVE_XCB
    if (SelectionProbe *probe = ProbeFor(mode)) {
        const xcb_atom_t selection = probe->selectionAtom(mode);
        if (!probe->hasOwner(selection))
            return QString();
        if (!probe->ownerAnswers(selection, std::chrono::milliseconds(2000)))
            throw EClipboardError();
    }
#endif
    return QGuiApplication::clipboard()->text(mode);
}

bool ClipboardMayHoldText(QClipboard::Mode mode)
{
#ifdef VARLO_HAVE_XCB
    if (SelectionProbe *probe = ProbeFor(mode))
        return probe->hasOwner(probe->selectionAtom(mode));
#endif
    return !QGuiApplication::clipboard()->text(mode).isEmpty();
}

} // namespace varlo
