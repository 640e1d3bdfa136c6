#pragma once

#include <QList>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

class QWidget;

namespace varlo
{

// Where a window of `outerSize` (frame included) stands when it is centred in
// `area`: (area size - window size) div 2 from the area's top-left corner on
// each axis, the division rounding toward zero, and never left of or above
// that corner.
QPoint CentredTopLeft(QSize outerSize, const QRect &area);

// The area of the desktop-centre rule: the rectangle that encloses all
// `screens`, wherever the primary one stands among them.
QRect DesktopCentreArea(const QList<QRect> &screens);

// The area of the screen-centre rule: the `primary` screen, unless the window
// that is active (`activeWindow`, its frame) has its centre on another of the
// `screens`, which is then used instead.
QRect ScreenCentreArea(const QRect &primary, const QList<QRect> &screens,
                       const std::optional<QRect> &activeWindow);

// A frame the window system reports in device pixels, in the logical pixels
// of a window shown at `devicePixelRatio`, each side rounded to the nearest.
QMargins LogicalFrame(const QMargins &devicePixels, qreal devicePixelRatio);

// Moves a top-level `window` that is about to be shown for the first time so
// that its frame is centred by the rule. The frame is not known before the
// window manager has framed the window: on X11 a running window manager is
// asked for it (_NET_REQUEST_FRAME_EXTENTS) before the window is mapped and
// its answer awaited for a short while, else the active window's frame is
// taken; elsewhere Qt's frame of the window itself when known, else of the
// active window.
void CentreOnScreen(QWidget *window);
void CentreOnDesktop(QWidget *window);

} // namespace varlo
