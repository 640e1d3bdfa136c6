#include "lotview/ReportPages.h"

#include <QPagedPaintDevice>
#include <QPainter>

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
    font.setPixelSize(points);
    font.setBold(bold);
    return font;
}

ReportPages::ReportPages(QPainter &painter, QPagedPaintDevice &device)
    : m_painter(painter), m_device(device), m_scale(device.logicalDpiX() / 72.0)
{
    m_painter.save();
    m_painter.scale(m_scale, m_scale);
    m_width = device.width() / m_scale;
    m_height = device.height() / m_scale - Footer;
    m_painter.setPen(Qt::black);
}

ReportPages::~ReportPages()
{
    footer();
    m_painter.restore();
}

void ReportPages::need(qreal height)
{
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

void ReportPages::footer()
{
    m_painter.setFont(PageFont(7));
    m_painter.drawText(QRectF(0, m_height + 4, m_width, Footer - 4),
                       Qt::AlignRight | Qt::AlignBottom, QStringLiteral("page %1").arg(m_page));
}

} // namespace varlo::lotview
