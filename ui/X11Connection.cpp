/*
 * Lets code use XCB beside Qt: it finds Qt's display, resolves atoms in a batch and waits for
 * events under a deadline. The wait blocks its thread and discards unwanted events, so it suits a
 * connection not shared with Qt.
 */
#include "ui/X11Connection.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <X11/Xlib.h>
#include <poll.h>

#include <cstring>
#include <vector>

namespace varlo
{

const char *QtX11DisplayName()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display *display = x11 ? x11->display() : nullptr;
    // The string belongs to the Display; a caller that keeps it needs a copy.
    return display ? XDisplayString(display) : nullptr;
}

void InternAtoms(xcb_connection_t *connection, bool onlyIfExists,
                 std::span<const char *const> names, std::span<xcb_atom_t *const> atoms)
{
    std::vector<xcb_intern_atom_cookie_t> cookies;
    cookies.reserve(names.size());
    // All requests go out before the first reply is awaited, so four names cost about one round
    // trip, not four.
    for (const char *name : names) {
        cookies.push_back(xcb_intern_atom(connection, onlyIfExists ? 1 : 0,
                                          static_cast<uint16_t>(std::strlen(name)), name));
    }
    for (std::size_t i = 0; i < cookies.size(); ++i) {
        const XcbReply<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(connection, cookies[i], nullptr));
        *atoms[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }
}

XcbReply<xcb_generic_event_t>
NextXcbEvent(xcb_connection_t *connection, std::chrono::steady_clock::time_point deadline,
             const std::function<bool(const xcb_generic_event_t &event)> &wanted)
{
    for (;;) {
        // Queued events are drained first, because libxcb may already have read them and the
        // descriptor would then stay silent.
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
            XcbReply<xcb_generic_event_t> owned(event);
            if (wanted(*event))
                return owned;
        }
        // Rounded up, 0.4 ms left becomes 1; rounded down to 0, it would end the wait early.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || xcb_connection_has_error(connection))
            return nullptr;
        pollfd readable{xcb_get_file_descriptor(connection), POLLIN, 0};
        poll(&readable, 1, static_cast<int>(left.count()));
    }
}

} // namespace varlo
