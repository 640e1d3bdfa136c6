#include "ui/WindowPlacement.h"

#include <QApplication>
#include <QMargins>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#if defined(VARLO_HAVE_XCB) && QT_CONFIG(xcb)
#include <QGuiApplication>
#include <QThread>
#include <xcb/xcb.h>
#define VARLO_X11_FRAME_EXTENTS 1
#endif

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <optional>

namespace varlo
{

namespace
{

QScreen *PrimaryScreen()
{
    return QGuiApplication::primaryScreen();
}

#if defined(VARLO_X11_FRAME_EXTENTS)

// The frame an X11 window manager puts around a window, read from the
// _NET_FRAME_EXTENTS property it keeps on the window (EWMH). Before the window
// is first mapped the manager sets that property only when asked with
// _NET_REQUEST_FRAME_EXTENTS, which most managers understand; without it the
// frame of a window already shown is the best guess.
class X11Frames
{
public:
    static std::optional<X11Frames> ofApplication()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            return std::nullopt;
        const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (x11 == nullptr || x11->connection() == nullptr)
            return std::nullopt;
        return X11Frames(x11->connection());
    }

    std::optional<QMargins> extentsOf(xcb_window_t window) const
    {
        const auto cookie =
            xcb_get_property(m_connection, 0, window, m_frameExtents, XCB_ATOM_CARDINAL, 0, 4);
        const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
            xcb_get_property_reply(m_connection, cookie, nullptr), &std::free);
        if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16)
            return std::nullopt;
        const auto *value = static_cast<const quint32 *>(xcb_get_property_value(reply.get()));
        // The property lists left, right, top, bottom.
        return QMargins(int(value[0]), int(value[2]), int(value[1]), int(value[3]));
    }

    // Asks the window manager for the frame of a window that is not mapped yet
    // and waits a moment for its answer; no answer, or a manager that does not
    // offer the request, gives nothing.
    std::optional<QMargins> requestExtents(xcb_window_t window) const
    {
        if (m_requestExtents == XCB_ATOM_NONE || !managerSupports(m_requestExtents))
            return std::nullopt;
        xcb_client_message_event_t request{};
        request.response_type = XCB_CLIENT_MESSAGE;
        request.format = 32;
        request.window = window;
        request.type = m_requestExtents;
        xcb_send_event(m_connection, 0, rootOf(window),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&request));
        xcb_flush(m_connection);
        // Managers answer within a few milliseconds; a quarter of a second
        // bounds the delay before the first showing if one never does.
        for (int attempt = 0; attempt < 50; ++attempt) {
            if (const auto extents = extentsOf(window))
                return extents;
            QThread::msleep(5);
        }
        return std::nullopt;
    }

private:
    explicit X11Frames(xcb_connection_t *connection)
        : m_connection(connection), m_frameExtents(atom("_NET_FRAME_EXTENTS")),
          m_requestExtents(atom("_NET_REQUEST_FRAME_EXTENTS")), m_supported(atom("_NET_SUPPORTED"))
    {
    }

    xcb_atom_t atom(const char *name) const
    {
        const auto cookie =
            xcb_intern_atom(m_connection, 1, static_cast<quint16>(qstrlen(name)), name);
        const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(m_connection, cookie, nullptr), &std::free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    xcb_window_t rootOf(xcb_window_t window) const
    {
        const std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> reply(
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr),
            &std::free);
        return reply ? reply->root : xcb_window_t(XCB_WINDOW_NONE);
    }

    bool managerSupports(xcb_atom_t wanted) const
    {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        if (screen == nullptr || m_supported == XCB_ATOM_NONE)
            return false;
        const auto cookie =
            xcb_get_property(m_connection, 0, screen->root, m_supported, XCB_ATOM_ATOM, 0, 4096);
        const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
            xcb_get_property_reply(m_connection, cookie, nullptr), &std::free);
        if (!reply || reply->format != 32)
            return false;
        const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
        const int count = xcb_get_property_value_length(reply.get()) / 4;
        return std::find(atoms, atoms + count, wanted) != atoms + count;
    }

    xcb_connection_t *m_connection;
    xcb_atom_t m_frameExtents;
    xcb_atom_t m_requestExtents;
    xcb_atom_t m_supported;
};

// The frame the window manager gives `window`, asked of it before the first
// showing, else learned from the active window's frame.
std::optional<QMargins> X11FrameMargins(QWidget *window)
{
    const std::optional<X11Frames> frames = X11Frames::ofApplication();
    if (!frames)
        return std::nullopt;
    // Creates the native window, unmapped, so that the manager can be asked.
    const auto id = static_cast<xcb_window_t>(window->winId());
    if (auto known = frames->extentsOf(id))
        return known;
    if (auto answered = frames->requestExtents(id))
        return answered;
    if (const QWidget *active = QApplication::activeWindow(); active && active != window) {
        if (const QWindow *shown = active->windowHandle())
            return frames->extentsOf(static_cast<xcb_window_t>(shown->winId()));
    }
    return std::nullopt;
}

#endif

// Qt's own idea of the frame: known once the window has been framed, else the
// active window's, else none.
QMargins EstimatedFrameMargins(const QWidget *window)
{
    if (const QWindow *own = window->windowHandle(); own && !own->frameMargins().isNull())
        return own->frameMargins();
    if (const QWidget *active = QApplication::activeWindow(); active && active != window) {
        if (const QWindow *other = active->windowHandle())
            return other->frameMargins();
    }
    return {};
}

void CentreIn(QWidget *window, const QRect &area)
{
#if defined(VARLO_X11_FRAME_EXTENTS)
    // With the frame known exactly, the client area is placed inside it: a
    // window's geometry is its client area, which the window manager keeps
    // where it is asked for and frames around it.
    if (const std::optional<QMargins> frame = X11FrameMargins(window)) {
        const QPoint corner = CentredTopLeft(window->size().grownBy(*frame), area);
        window->setGeometry(QRect(corner + QPoint(frame->left(), frame->top()), window->size()));
        return;
    }
#endif
    // A top-level move() places the outer frame's corner (Qt asks the window
    // manager for north-west gravity), so only the outer size needs the frame.
    const QSize outerSize = window->size().grownBy(EstimatedFrameMargins(window));
    window->move(CentredTopLeft(outerSize, area));
}

} // namespace

QPoint CentredTopLeft(QSize outerSize, const QRect &area)
{
    // C++ integer division already rounds toward zero, as the rule asks.
    const int left = std::max(0, (area.width() - outerSize.width()) / 2);
    const int top = std::max(0, (area.height() - outerSize.height()) / 2);
    return area.topLeft() + QPoint(left, top);
}

QRect ScreenCentreArea()
{
    QScreen *primary = PrimaryScreen();
    if (primary == nullptr)
        return {};
    if (const QWidget *active = QApplication::activeWindow()) {
        if (QScreen *screen = active->screen(); screen && screen != primary)
            return screen->geometry();
    }
    return primary->geometry();
}

QRect DesktopCentreArea()
{
    QScreen *primary = PrimaryScreen();
    if (primary == nullptr)
        return {};
    return QRect(primary->geometry().topLeft(), primary->virtualSize());
}

void CentreOnScreen(QWidget *window)
{
    CentreIn(window, ScreenCentreArea());
}

void CentreOnDesktop(QWidget *window)
{
    CentreIn(window, DesktopCentreArea());
}

} // namespace varlo
