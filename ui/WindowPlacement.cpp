#include "ui/WindowPlacement.h"

#include <QApplication>
#include <QScopeGuard>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <QtGui/qtguiglobal.h>

#if defined(VARLO_HAVE_XCB) && QT_CONFIG(xcb)
#include "ui/X11Connection.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <chrono>
#include <string>
#define VARLO_X11_FRAME_EXTENTS 1
#endif

#include <algorithm>
#include <cmath>

namespace varlo
{

namespace
{

#if defined(VARLO_X11_FRAME_EXTENTS)

// How long a window's first showing waits for the window manager's frame.
// Managers answer within milliseconds, but on a loaded machine a tenth of a
// second is not unusual; one that is alive but stuck costs no more than this,
// and one that has crashed costs nothing (it is not asked).
constexpr std::chrono::milliseconds FrameAnswerDeadline{500};

// The frame an X11 window manager puts around a window, read from the
// _NET_FRAME_EXTENTS property it keeps on the window (EWMH), in device pixels.
// Before the window is first mapped the manager sets that property only when
// asked with _NET_REQUEST_FRAME_EXTENTS, which most managers understand. The
// request goes only to a manager that is running: one that crashed leaves its
// _NET_SUPPORTED list on the root window behind, but not the window that
// _NET_SUPPORTING_WM_CHECK names.
class X11Frames
{
public:
    static std::optional<X11Frames> ofApplication()
    {
        const char *display = QtX11DisplayName();
        const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (display == nullptr || x11 == nullptr || x11->connection() == nullptr)
            return std::nullopt;
        return X11Frames(x11->connection(), display);
    }

    std::optional<QMargins> extentsOf(xcb_connection_t *connection, xcb_window_t window) const
    {
        const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            connection,
            xcb_get_property(connection, 0, window, m_frameExtents, XCB_ATOM_CARDINAL, 0, 4),
            nullptr));
        if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16)
            return std::nullopt;
        const auto *value = static_cast<const quint32 *>(xcb_get_property_value(reply.get()));
        // The property lists left, right, top, bottom.
        return QMargins(int(value[0]), int(value[2]), int(value[1]), int(value[3]));
    }

    std::optional<QMargins> extentsOf(xcb_window_t window) const
    {
        return extentsOf(m_connection, window);
    }

    // Asks a running window manager for the frame of a window that is not
    // mapped yet and waits for the property to change, on a connection of its
    // own so that no event of Qt's is taken away, until the deadline.
    std::optional<QMargins> requestExtents(xcb_window_t window) const
    {
        const xcb_window_t root = rootOf(window); // also a round trip: the window exists
        if (root == XCB_WINDOW_NONE || m_requestExtents == XCB_ATOM_NONE || !managerRunning(root) ||
            !managerSupports(root, m_requestExtents))
            return std::nullopt;
        xcb_connection_t *own = xcb_connect(m_displayName.c_str(), nullptr);
        const auto close = qScopeGuard([own] { xcb_disconnect(own); });
        if (xcb_connection_has_error(own))
            return std::nullopt;
        const quint32 propertyChanges = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(own, window, XCB_CW_EVENT_MASK, &propertyChanges);
        xcb_client_message_event_t request{};
        request.response_type = XCB_CLIENT_MESSAGE;
        request.format = 32;
        request.window = window;
        request.type = m_requestExtents;
        xcb_send_event(own, 0, root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&request));
        xcb_flush(own);

        // Answered or not by the deadline, the property says what is known.
        NextXcbEvent(own, std::chrono::steady_clock::now() + FrameAnswerDeadline,
                     [this, window](const xcb_generic_event_t &event) {
                         const auto &change =
                             reinterpret_cast<const xcb_property_notify_event_t &>(event);
                         return (event.response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
                                change.window == window && change.atom == m_frameExtents;
                     });
        return extentsOf(own, window);
    }

private:
    X11Frames(xcb_connection_t *connection, const char *displayName)
        : m_connection(connection), m_displayName(displayName)
    {
        const char *const names[] = {"_NET_FRAME_EXTENTS", "_NET_REQUEST_FRAME_EXTENTS",
                                     "_NET_SUPPORTED", "_NET_SUPPORTING_WM_CHECK"};
        xcb_atom_t *const atoms[] = {&m_frameExtents, &m_requestExtents, &m_supported, &m_wmCheck};
        static_assert(std::size(atoms) == std::size(names));
        InternAtoms(m_connection, true, names, atoms);
    }

    xcb_window_t rootOf(xcb_window_t window) const
    {
        const XcbReply<xcb_get_geometry_reply_t> reply(
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr));
        return reply ? reply->root : xcb_window_t(XCB_WINDOW_NONE);
    }

    xcb_window_t windowProperty(xcb_window_t window, xcb_atom_t property) const
    {
        const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            m_connection,
            xcb_get_property(m_connection, 0, window, property, XCB_ATOM_WINDOW, 0, 1), nullptr));
        if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 4)
            return XCB_WINDOW_NONE;
        return *static_cast<const xcb_window_t *>(xcb_get_property_value(reply.get()));
    }

    // EWMH: the root names a window of the manager's, which names itself, as
    // long as the manager runs.
    bool managerRunning(xcb_window_t root) const
    {
        if (m_wmCheck == XCB_ATOM_NONE)
            return false;
        const xcb_window_t check = windowProperty(root, m_wmCheck);
        return check != XCB_WINDOW_NONE && windowProperty(check, m_wmCheck) == check;
    }

    bool managerSupports(xcb_window_t root, xcb_atom_t wanted) const
    {
        if (m_supported == XCB_ATOM_NONE)
            return false;
        const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            m_connection,
            xcb_get_property(m_connection, 0, root, m_supported, XCB_ATOM_ATOM, 0, 4096), nullptr));
        if (!reply || reply->format != 32)
            return false;
        const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
        const int count = xcb_get_property_value_length(reply.get()) / 4;
        return std::find(atoms, atoms + count, wanted) != atoms + count;
    }

    xcb_connection_t *m_connection;
    std::string m_displayName;
    xcb_atom_t m_frameExtents = XCB_ATOM_NONE;
    xcb_atom_t m_requestExtents = XCB_ATOM_NONE;
    xcb_atom_t m_supported = XCB_ATOM_NONE;
    xcb_atom_t m_wmCheck = XCB_ATOM_NONE;
};

// The frame the window manager gives `window`, in logical pixels: asked of it
// before the first showing, else learned from the active window's frame.
std::optional<QMargins> X11FrameMargins(QWidget *window)
{
    const std::optional<X11Frames> frames = X11Frames::ofApplication();
    if (!frames)
        return std::nullopt;
    // Creates the native window, unmapped, so that the manager can be asked.
    const auto id = static_cast<xcb_window_t>(window->winId());
    std::optional<QMargins> device = frames->extentsOf(id);
    if (!device)
        device = frames->requestExtents(id);
    if (!device) {
        if (const QWidget *active = QApplication::activeWindow(); active && active != window) {
            if (const QWindow *shown = active->windowHandle())
                device = frames->extentsOf(static_cast<xcb_window_t>(shown->winId()));
        }
    }
    if (!device)
        return std::nullopt;
    return LogicalFrame(*device, window->devicePixelRatio());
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

QList<QRect> ScreenGeometries()
{
    QList<QRect> geometries;
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (const QScreen *screen : screens)
        geometries << screen->geometry();
    return geometries;
}

} // namespace

QPoint CentredTopLeft(QSize outerSize, const QRect &area)
{
    // C++ integer division already rounds toward zero, as the rule asks.
    const int left = std::max(0, (area.width() - outerSize.width()) / 2);
    const int top = std::max(0, (area.height() - outerSize.height()) / 2);
    return area.topLeft() + QPoint(left, top);
}

QRect DesktopCentreArea(const QList<QRect> &screens)
{
    QRect enclosing;
    for (const QRect &screen : screens)
        enclosing |= screen;
    return enclosing;
}

QRect ScreenCentreArea(const QRect &primary, const QList<QRect> &screens,
                       const std::optional<QRect> &activeWindow)
{
    if (activeWindow) {
        const QPoint centre = activeWindow->center();
        for (const QRect &screen : screens) {
            if (screen.contains(centre))
                return screen;
        }
    }
    return primary;
}

QMargins LogicalFrame(const QMargins &devicePixels, qreal devicePixelRatio)
{
    if (devicePixelRatio <= 0)
        return devicePixels;
    const auto logical = [devicePixelRatio](int pixels) {
        return int(std::lround(pixels / devicePixelRatio));
    };
    return QMargins(logical(devicePixels.left()), logical(devicePixels.top()),
                    logical(devicePixels.right()), logical(devicePixels.bottom()));
}

void CentreOnScreen(QWidget *window)
{
    const QScreen *primary = QGuiApplication::primaryScreen();
    if (primary == nullptr)
        return;
    std::optional<QRect> active;
    if (const QWidget *activeWindow = QApplication::activeWindow();
        activeWindow && activeWindow != window)
        active = activeWindow->frameGeometry();
    CentreIn(window, ScreenCentreArea(primary->geometry(), ScreenGeometries(), active));
}

void CentreOnDesktop(QWidget *window)
{
    if (QGuiApplication::primaryScreen() == nullptr)
        return;
    CentreIn(window, DesktopCentreArea(ScreenGeometries()));
}

} // namespace varlo
