/*
 * Lays text and tables down a paged device, keeping a current height y that each drawing moves on.
 * Everything is measured first, then need decides whether it still fits or a new page begins, and
 * only then is it drawn. The painter is scaled so that one unit is a 72nd of an inch, and all
 * sizes here are in that unit. The painter and device belong to the caller and must outlive the
 * ReportPages, whose destructor still draws on them.
 */
#include "lotview/ReportPages.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextOption>

#include <algorithm>

namespace varlo::lotview
{

QPalette PaperPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::Highlight, QColor(0x30, 0x60, 0xB0));
    return palette;
}

QFont PageFont(int points, bool bold)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    // Pixels and not points: the painter's scale already turns one unit into a point, and a point
    // size would be scaled by the device's resolution a second time.
    font.setPixelSize(points);
    font.setBold(bold);
    return font;
}

ReportPages::ReportPages(QPainter &painter, QPagedPaintDevice &device)
    : m_painter(painter), m_device(device), m_scale(device.logicalDpiX() / 72.0)
{
    m_painter.save();
    m_painter.scale(m_scale, m_scale);
    // At 1200 dpi the scale is 16.67, so a page 8,000 dots wide is 480 units wide.
    m_width = device.width() / m_scale;
    m_height = device.height() / m_scale - Footer;
    m_painter.setPen(Qt::black);
}

ReportPages::~ReportPages()
{
    // Only a page that is left gets its number in need, so the last one gets it here. The painter
    // must still be active on the device at this point.
    footer();
    m_painter.restore();
}

void ReportPages::need(qreal height)
{
    // At the top of a page nothing is gained by a new one: something taller than a page is drawn
    // where it is instead of leaving an empty page before it.
    if (m_y + height <= m_height || m_y == 0)
        return;
    footer();
    m_device.newPage();
    ++m_page;
    m_y = 0;
}

void ReportPages::text(const QString &text, const QFont &font, qreal after)
{
    m_painter.setFont(font);
    const QRectF box(0, 0, m_width, 10000);
    const qreal height = m_painter.boundingRect(box, Qt::TextWordWrap, text).height();
    need(height);
    m_painter.drawText(QRectF(0, m_y, m_width, height + 1), Qt::TextWordWrap, text);
    m_y += height + after;
}

void ReportPages::table(const QStringList &heading, std::span<const qreal> widths, std::size_t rows,
                        const std::function<QStringList(std::size_t)> &cellsOf,
                        const std::function<QFont(std::size_t)> &fontOf)
{
    // Between words where it can, anywhere in a word longer than its column.
    QTextOption wrap(Qt::AlignLeft | Qt::AlignTop);
    wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    const std::size_t columns = widths.size();
    // Measures in the painter's current font, so the row's font must be set before the call. The
    // tallest cell decides, and an empty row still takes 10 + 1 points.
    const auto rowHeight = [&](const QStringList &cells) {
        qreal height = 10;
        for (std::size_t i = 0; i < columns && i < std::size_t(cells.size()); ++i) {
            const QRectF room(0, 0, widths[i] - CellPadding, 1000);
            height =
                std::max(height, m_painter.boundingRect(room, cells[qsizetype(i)], wrap).height());
        }
        return height + 1;
    };
    const auto drawRow = [&](const QStringList &cells, qreal height) {
        qreal x = 0.0;
        for (std::size_t i = 0; i < columns && i < std::size_t(cells.size()); ++i) {
            m_painter.drawText(QRectF(x, m_y, widths[i] - CellPadding, height), cells[qsizetype(i)],
                               wrap);
            x += widths[i];
        }
        m_y += height;
    };
    const QFont bold = PageFont(7, true);
    const auto drawHeading = [&] {
        m_painter.setFont(bold);
        drawRow(heading, rowHeight(heading));
        m_painter.drawLine(QPointF(0, m_y), QPointF(m_width, m_y));
        m_y += 2;
    };

    m_painter.setFont(bold);
    // Room for the heading, its line and one row of the least height, so that a heading is not
    // left alone at the foot of a page.
    need(rowHeight(heading) + 14);
    drawHeading();
    for (std::size_t row = 0; row < rows; ++row) {
        const QStringList cells = cellsOf(row);
        const QFont font = fontOf(row);
        m_painter.setFont(font);
        const qreal height = rowHeight(cells);
        const qreal before = m_y;
        need(height);
        // Only a page break makes y smaller, so this tells that need began a new page.
        if (m_y < before) {
            drawHeading();
            // The footer and the heading have both changed the font since the row was measured.
            m_painter.setFont(font);
        }
        drawRow(cells, height);
    }
    m_y += 10;
}

void ReportPages::footer()
{
    m_painter.setFont(PageFont(7));
    m_painter.drawText(QRectF(0, m_height + 4, m_width, Footer - 4),
                       Qt::AlignRight | Qt::AlignBottom, QStringLiteral("page %1").arg(m_page));
}

} // namespace varlo::lotview
