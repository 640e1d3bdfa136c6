/*
 * Checks the arithmetic that places a window: the area to centre in, the top-left corner within
 * it, and the frame margins in logical pixels. Qt Test runs each slot once per row of the _data
 * slot sharing its name, fetching inputs by column name and comparing the result with the expected
 * column. The functions take plain rectangles, sizes and margins, so monitor layouts can be tried
 * that the test machine does not have.
 */
#include "ui/WindowPlacement.h"

#include <QTest>

#include <optional>

using varlo::CentredTopLeft;
using varlo::DesktopCentreArea;
using varlo::LogicalFrame;
using varlo::ScreenCentreArea;

using Screens = QList<QRect>;
// QTest stores and fetches column values through Qt's meta-type system. The macro specialises a
// template, so it stands at global scope, ahead of the first use of the type as a column.
Q_DECLARE_METATYPE(std::optional<QRect>)

class WindowPlacementTest : public QObject
{
    Q_OBJECT

private slots:
    void centres_data();
    void centres();
    void desktopArea_data();
    void desktopArea();
    void screenArea_data();
    void screenArea();
    void logicalFrame_data();
    void logicalFrame();
};

void WindowPlacementTest::centres_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QPoint>("topLeft");

    QTest::newRow("even margins") << QSize(425, 381) << QRect(0, 0, 1281, 1025) << QPoint(428, 322);
    // The odd pixel of (1280 - 425) and (1024 - 381) is dropped.
    QTest::newRow("odd margins round down")
        << QSize(425, 381) << QRect(0, 0, 1280, 1024) << QPoint(427, 321);
    // The area's origin is added after halving the margins, so a negative origin does not alter
    // the rounding: y is -200 + 321 = 121.
    QTest::newRow("another monitor")
        << QSize(425, 381) << QRect(1920, -200, 1280, 1024) << QPoint(1920 + 427, -200 + 321);
    // Too large: the window stands at the area's corner, never left of or above it.
    QTest::newRow("wider than the area")
        << QSize(900, 381) << QRect(0, 0, 800, 600) << QPoint(0, 109);
    // The margin here is -1, the smallest overflow: rounding it downwards after halving would give
    // y = -1 instead of 0.
    QTest::newRow("one pixel too tall")
        << QSize(425, 601) << QRect(0, 0, 800, 600) << QPoint(187, 0);
}

void WindowPlacementTest::centres()
{
    QFETCH(QSize, window);
    QFETCH(QRect, area);
    QTEST(CentredTopLeft(window, area), "topLeft");
}

// Two 1920 x 1080 monitors side by side, and other arrangements; the primary
// screen is not always the one at the origin.
namespace
{
// The two share no pixel column: Left covers x 0 to 1919 and Right starts at 1920.
const QRect Left(0, 0, 1920, 1080);
const QRect Right(1920, 0, 1920, 1080);
} // namespace

void WindowPlacementTest::desktopArea_data()
{
    QTest::addColumn<Screens>("screens");
    QTest::addColumn<QRect>("area");

    QTest::newRow("one screen") << Screens{Left} << Left;
    QTest::newRow("primary on the left") << Screens{Left, Right} << QRect(0, 0, 3840, 1080);
    // The primary screen's corner is not the desktop's: the area still covers
    // both, so a window centred in it is on screen.
    QTest::newRow("primary on the right") << Screens{Right, Left} << QRect(0, 0, 3840, 1080);
    // The union runs from x -1280 to 1920 and from y -200 to 1080, hence 3200 x 1280 with a
    // negative corner.
    QTest::newRow("second screen at negative coordinates")
        << Screens{Left, QRect(-1280, -200, 1280, 1024)} << QRect(-1280, -200, 3200, 1280);
    // The taller screen sets the height, so the area includes a strip below the shorter screen
    // that no monitor shows.
    QTest::newRow("screens of different heights")
        << Screens{QRect(0, 0, 1280, 1024), QRect(1280, 0, 1920, 1200)} << QRect(0, 0, 3200, 1200);
    // An empty list must give a null rectangle.
    QTest::newRow("no screen") << Screens{} << QRect();
}

void WindowPlacementTest::desktopArea()
{
    QFETCH(Screens, screens);
    QTEST(DesktopCentreArea(screens), "area");
}

void WindowPlacementTest::screenArea_data()
{
    QTest::addColumn<QRect>("primary");
    QTest::addColumn<Screens>("screens");
    QTest::addColumn<std::optional<QRect>>("active");
    QTest::addColumn<QRect>("area");

    const Screens both{Left, Right};
    // The optional is spelled out in each row because QTest checks a value's exact type against
    // its column. An empty one selects the primary screen.
    QTest::newRow("no active window") << Left << both << std::optional<QRect>() << Left;
    QTest::newRow("active window on the primary screen")
        << Left << both << std::optional<QRect>(QRect(100, 100, 400, 300)) << Left;
    QTest::newRow("active window on the second screen")
        << Left << both << std::optional<QRect>(QRect(2500, 300, 643, 520)) << Right;
    // Right is primary but second in the list, so primary is passed separately and not taken from
    // the list's order. The active window's centre, x = 200 + 321 = 521, still selects Left.
    QTest::newRow("primary on the right, active window on the left")
        << Right << both << std::optional<QRect>(QRect(200, 300, 643, 520)) << Left;
    // A window across the border belongs to the screen holding its centre.
    QTest::newRow("active window across the border")
        << Left << both << std::optional<QRect>(QRect(1700, 300, 643, 520)) << Right;
    // The window's centre is about (-700, 150), inside the screen that spans x -1280 to -1.
    QTest::newRow("active window on a screen at negative coordinates")
        << Left << Screens{Left, QRect(-1280, -200, 1280, 1024)}
        << std::optional<QRect>(QRect(-900, 0, 400, 300)) << QRect(-1280, -200, 1280, 1024);
    // No screen contains the centre, near (5200, 5150), so the primary screen is the fallback.
    QTest::newRow("active window off every screen")
        << Left << both << std::optional<QRect>(QRect(5000, 5000, 400, 300)) << Left;
}

void WindowPlacementTest::screenArea()
{
    QFETCH(QRect, primary);
    QFETCH(Screens, screens);
    QFETCH(std::optional<QRect>, active);
    QTEST(ScreenCentreArea(primary, screens, active), "area");
}

// _NET_FRAME_EXTENTS are device pixels; the window is placed in logical ones.
void WindowPlacementTest::logicalFrame_data()
{
    QTest::addColumn<QMargins>("device");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QMargins>("logical");

    QTest::newRow("one to one") << QMargins(4, 24, 4, 4) << 1.0 << QMargins(4, 24, 4, 4);
    QTest::newRow("scale 2") << QMargins(8, 44, 8, 8) << 2.0 << QMargins(4, 22, 4, 4);
    // Each side is rounded by itself, halves upwards: 0.5 gives 1, 11.5 gives 12 and 1.5 gives 2.
    // Truncating would lose a pixel on every side.
    QTest::newRow("scale 2, odd pixels round")
        << QMargins(1, 23, 1, 3) << 2.0 << QMargins(1, 12, 1, 2);
    QTest::newRow("scale 1.5") << QMargins(6, 30, 6, 6) << 1.5 << QMargins(4, 20, 4, 4);
}

void WindowPlacementTest::logicalFrame()
{
    QFETCH(QMargins, device);
    QFETCH(qreal, ratio);
    QTEST(LogicalFrame(device, ratio), "logical");
}

QTEST_MAIN(WindowPlacementTest)
#include "window_placement_test.moc"
