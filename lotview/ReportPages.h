#pragma once

#include <QFont>
#include <QPalette>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <functional>
#include <span>

class QPainter;
class QPagedPaintDevice;

namespace varlo::lotview
{

// Paper is white with black text whatever the desktop's colours.
QPalette PaperPalette();
// Fonts sized in points of the page, which the painter is scaled to.
QFont PageFont(int points, bool bold = false);

// Lays a report out down a page and onto the next ones, in points from the
// top-left corner inside the margins, each page numbered at its foot.
class ReportPages
{
public:
    ReportPages(QPainter &painter, QPagedPaintDevice &device);
    ~ReportPages();
    ReportPages(const ReportPages &) = delete;
    ReportPages &operator=(const ReportPages &) = delete;

    qreal width() const { return m_width; }
    // The height of a page's room for the report.
    qreal height() const { return m_height; }
    qreal &y() { return m_y; }
    QPainter &painter() { return m_painter; }

    // Makes room for `height` points, on a new page when this one is full.
    void need(qreal height);
    // A paragraph, wrapped to the page's width.
    void text(const QString &text, const QFont &font, qreal after = 4);
    // A table of `rows` rows under `heading`, each column `widths[i]` wide with
    // its cell padding: every cell printed whole, wrapped within its column; a
    // row never splits across pages and the heading repeats on each page.
    void table(const QStringList &heading, std::span<const qreal> widths, std::size_t rows,
               const std::function<QStringList(std::size_t)> &cellsOf,
               const std::function<QFont(std::size_t)> &fontOf);

    // What `table` leaves between a column's text and the next column.
    static constexpr qreal CellPadding = 3;

private:
    static constexpr qreal Footer = 16;

    void footer();

    QPainter &m_painter;
    QPagedPaintDevice &m_device;
    qreal m_scale;
    qreal m_width = 0;
    qreal m_height = 0;
    qreal m_y = 0;
    int m_page = 1;
};

} // namespace varlo::lotview
