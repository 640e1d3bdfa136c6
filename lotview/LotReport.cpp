#include "lotview/LotReport.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QPdfWriter>
#if defined(VARLO_HAVE_SVG)
#include <QSvgGenerator>
#endif

#include <algorithm>
#include <vector>

namespace varlo::lotview
{

namespace
{

// Paper is white with black text whatever the desktop's colours.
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

// Fonts sized in points of the page, which the painter is scaled to.
QFont PageFont(int points, bool bold = false)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(points);
    font.setBold(bold);
    return font;
}

} // namespace

void DrawReport(QPainter &painter, const QPagedPaintDevice &device, const ReportContent &content)
{
    // Work in points from the page's top-left corner inside its margins.
    const qreal scale = device.logicalDpiX() / 72.0;
    painter.save();
    painter.scale(scale, scale);
    const qreal width = device.width() / scale;
    qreal y = 0;
    const auto line = [&](const QString &text, const QFont &font, qreal after = 4) {
        painter.setFont(font);
        const QRectF box(0, y, width, 1000);
        const QRectF used = painter.boundingRect(box, Qt::TextWordWrap, text);
        painter.drawText(box, Qt::TextWordWrap, text);
        y += used.height() + after;
    };
    painter.setPen(Qt::black);
    line(QStringLiteral("Lot density report"), PageFont(18, true), 8);
    const QFont body = PageFont(9);
    line(QStringLiteral("File: %1").arg(content.fileName), body, 2);
    line(QStringLiteral("SHA-256: %1").arg(QString::fromLatin1(content.sha256.toHex())), body, 2);
    line(QStringLiteral("Date: %1").arg(content.date.toString(Qt::ISODate)), body, 2);
    line(QStringLiteral("Acceptance band: %1").arg(content.band), body, 10);

    const qreal histogramHeight = 230;
    const qreal summaryWidth = 200;
    DrawHistogram(painter, QRectF(0, y, width - summaryWidth - 10, histogramHeight),
                  content.histogram, PaperPalette(), PageFont(8));
    // The summary as a two-column table beside the histogram.
    painter.setFont(PageFont(9, true));
    qreal summaryY = y;
    painter.drawText(QPointF(width - summaryWidth, summaryY + 9), QStringLiteral("Summary"));
    summaryY += 16;
    painter.setFont(body);
    qreal nameWidth = 0.0;
    for (const QString &summaryLine : content.summary)
        nameWidth = std::max<qreal>(nameWidth, painter.fontMetrics().horizontalAdvance(
                                                   summaryLine.section(QLatin1String(": "), 0, 0)));
    nameWidth += 8;
    for (const QString &summaryLine : content.summary) {
        const qsizetype colon = summaryLine.indexOf(QLatin1String(": "));
        const QString name = colon < 0 ? summaryLine : summaryLine.left(colon);
        const QString value = colon < 0 ? QString() : summaryLine.mid(colon + 2);
        painter.drawText(QPointF(width - summaryWidth, summaryY + 9), name);
        painter.drawText(
            QRectF(width - summaryWidth + nameWidth, summaryY, summaryWidth - nameWidth, 12),
            Qt::AlignLeft | Qt::AlignTop, value);
        summaryY += 13;
    }
    y += std::max(histogramHeight, summaryY - y) + 12;

    if (content.band.isEmpty() || content.band == QLatin1String("none")) {
        line(QStringLiteral("No acceptance band was set, so no row is out of band."), body);
    } else if (content.outOfBandTotal == 0) {
        line(QStringLiteral("No row is out of band."), body);
    } else {
        line(content.outOfBandTotal > content.outOfBand.size()
                 ? QStringLiteral("The first %1 of %2 rows out of band:")
                       .arg(content.outOfBand.size())
                       .arg(content.outOfBandTotal)
                 : QStringLiteral("Rows out of band (%1):").arg(content.outOfBandTotal),
             PageFont(9, true), 4);
        // Row number, the file's columns, the density and the status. The
        // row number, density and status keep their full width; the file's
        // own columns share the rest by what they hold, cut short if need be.
        QStringList heading{QStringLiteral("row")};
        heading << content.columns << QStringLiteral("density") << QStringLiteral("status");
        const int columns = int(heading.size());
        const QFont small = PageFont(7);
        painter.setFont(PageFont(7, true));
        std::vector<qreal> widths(std::size_t(columns), 0.0);
        const auto need = [&](int column, const QString &text) {
            widths[std::size_t(column)] = std::max(
                widths[std::size_t(column)], painter.fontMetrics().horizontalAdvance(text) + 6.0);
        };
        for (int i = 0; i < columns; ++i)
            need(i, heading[i]);
        painter.setFont(small);
        for (const ReportContent::Row &row : content.outOfBand) {
            need(0, QString::number(row.number));
            for (int i = 0; i < int(row.cells.size()); ++i)
                need(i + 1, row.cells[i]);
            need(columns - 2, row.density);
            need(columns - 1, row.status);
        }
        const qreal fixed = widths.front() + widths[std::size_t(columns - 2)] + widths.back();
        qreal shared = 0.0;
        for (int i = 1; i < columns - 2; ++i)
            shared += widths[std::size_t(i)];
        if (fixed + shared > width && shared > 0.0) {
            const qreal share = std::max(0.0, width - fixed) / shared;
            for (int i = 1; i < columns - 2; ++i)
                widths[std::size_t(i)] *= share;
        }
        const auto drawRow = [&](const QStringList &cells, bool bold) {
            painter.setFont(bold ? PageFont(7, true) : small);
            qreal x = 0.0;
            for (int i = 0; i < columns; ++i) {
                const qreal columnWidth = widths[std::size_t(i)];
                const QString text = painter.fontMetrics().elidedText(
                    i < cells.size() ? cells[i] : QString(), Qt::ElideRight, int(columnWidth - 4));
                painter.drawText(QRectF(x, y, columnWidth - 2, 10), Qt::AlignLeft | Qt::AlignTop,
                                 text);
                x += columnWidth;
            }
            y += 10;
        };
        drawRow(heading, true);
        painter.drawLine(QPointF(0, y), QPointF(width, y));
        y += 2;
        for (const ReportContent::Row &row : content.outOfBand) {
            QStringList cells{QString::number(row.number)};
            cells << row.cells << row.density << row.status;
            drawRow(cells, false);
        }
    }
    painter.restore();
}

QString WriteReportPdf(const QString &path, const ReportContent &content)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(18, 18, 18, 18), QPageLayout::Millimeter);
    writer.setResolution(720);
    writer.setTitle(QStringLiteral("Lot density report: %1").arg(content.fileName));
    writer.setCreator(QStringLiteral("Varlo Calculator"));
    QPainter painter;
    if (!painter.begin(&writer))
        return QStringLiteral("the file could not be written");
    DrawReport(painter, writer, content);
    if (!painter.end())
        return QStringLiteral("the file could not be written");
    if (QFileInfo(path).size() == 0)
        return QStringLiteral("the file could not be written");
    return {};
}

QString WriteHistogramPicture(const QString &path, const HistogramPicture &picture)
{
    const QSize size(900, 420);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(14);
    if (QFileInfo(path).suffix().compare(QLatin1String("svg"), Qt::CaseInsensitive) == 0) {
#if defined(VARLO_HAVE_SVG)
        QSvgGenerator svg;
        svg.setFileName(path);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setTitle(QStringLiteral("Histogram of the densities"));
        svg.setDescription(HistogramDescription(picture));
        QPainter painter;
        if (!painter.begin(&svg))
            return QStringLiteral("the file could not be written");
        painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
        DrawHistogram(painter, QRectF(8, 8, size.width() - 16, size.height() - 16), picture,
                      PaperPalette(), font);
        painter.end();
        return QFileInfo(path).size() > 0 ? QString()
                                          : QStringLiteral("the file could not be written");
#else
        return QStringLiteral("this build cannot write SVG drawings; choose a PNG picture");
#endif
    }
    // Twice the size on screen, so the picture stays sharp in a document.
    QImage image(size * 2, QImage::Format_RGB32);
    image.setDevicePixelRatio(2.0);
    image.fill(Qt::white);
    QPainter painter(&image);
    DrawHistogram(painter, QRectF(8, 8, size.width() - 16, size.height() - 16), picture,
                  PaperPalette(), font);
    painter.end();
    if (!image.save(path, "PNG"))
        return QStringLiteral("the file could not be written");
    return {};
}

} // namespace varlo::lotview
