/*
 * Draws the lot report page by page and saves it as a PDF, and saves the histogram alone as an SVG
 * or PNG picture. DrawReport passes one ReportPages through the sections in order; they share its
 * painter and its position y(), so a section that paints directly must move y() on itself before
 * the next one starts. Both writers open the target first, draw into a buffer in memory, and write
 * and commit the buffer at the end. They return an error message, or an empty string on success.
 */
#include "lotview/LotReport.h"

#include "lotview/ReportPages.h"
#include "output/TargetFile.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPalette>
#include <QPdfWriter>
#if defined(VARLO_HAVE_SVG)
#include <QSvgGenerator>
#endif

#include <algorithm>
#include <span>
#include <vector>

namespace varlo::lotview
{

namespace
{

// "2026-12-13 08:15:02 CET (UTC+01:00)": a report read elsewhere, or after a
// change of clocks, still tells when it was made.
QString DateWithZone(const QDateTime &date)
{
    // The sign is set apart from the digits, which come from the absolute value. An offset of
    // -12600 seconds gives 12600 / 3600 = 3 hours and 1800 / 60 = 30 minutes, so "UTC-03:30".
    const int offset = date.offsetFromUtc();
    const QString utc = QStringLiteral("UTC%1%2:%3")
                            .arg(QChar(offset < 0 ? u'-' : u'+'))
                            .arg(std::abs(offset) / 3600, 2, 10, QLatin1Char('0'))
                            .arg(std::abs(offset) % 3600 / 60, 2, 10, QLatin1Char('0'));
    // An abbreviation that is missing, or is itself a UTC offset, would add nothing, so the offset
    // then stands alone without brackets.
    const QString zone = date.timeZoneAbbreviation();
    return QStringLiteral("%1 %2").arg(
        date.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
        zone.isEmpty() || zone.startsWith(QLatin1String("UTC")) ? utc : zone + " (" + utc + ")");
}

void DrawHeading(ReportPages &pages, const ReportContent &content)
{
    const QFont body = PageFont(9);
    pages.text(QStringLiteral("Lot density report"), PageFont(18, true), 8);
    // Placed above the file's details and in bold, so that nobody takes the figures of a partial
    // reading for those of the whole file.
    if (!content.stoppedBy.isEmpty()) {
        pages.text(QStringLiteral("READ ONLY IN PART: the reading stopped at a fault (%1). This "
                                  "report covers only the rows before it; the rest of the file "
                                  "was not read or checked.")
                       .arg(content.stoppedBy),
                   PageFont(10, true), 8);
    }
    pages.text(QStringLiteral("File: %1").arg(content.fileName), body, 2);
    pages.text(
        QStringLiteral("SHA-256 of the file: %1").arg(QString::fromLatin1(content.sha256.toHex())),
        body, 2);
    pages.text(QStringLiteral("Date: %1").arg(DateWithZone(content.date)), body, 2);
    pages.text(QStringLiteral("Acceptance band: %1")
                   .arg(content.band ? content.bandText : QStringLiteral("none")),
               body, 10);
}

// The histogram, with the summary as a two-column table beside it.
void DrawOverview(ReportPages &pages, const ReportContent &content)
{
    QPainter &painter = pages.painter();
    const qreal histogramHeight = 250;
    const qreal summaryWidth = 215;
    const qreal lineHeight = 12;
    // The taller of the two blocks decides the room asked for. With 12 summary lines the summary
    // comes to 16 + 144 = 160 and the histogram's 250 counts; from 20 lines on, at 256, the
    // summary does.
    const qreal summaryHeight = 16 + lineHeight * qreal(content.summary.size());
    pages.need(std::max(histogramHeight, summaryHeight));
    // Read after need(), so that both blocks start from the position it leaves.
    const qreal top = pages.y();
    const qreal width = pages.width();
    DrawHistogram(painter, QRectF(0, top, width - summaryWidth - 10, histogramHeight),
                  content.histogram, PaperPalette(), PageFont(8));
    painter.setPen(Qt::black);
    painter.setFont(PageFont(9, true));
    painter.drawText(QPointF(width - summaryWidth, top + 9), QStringLiteral("Summary"));
    const QFont small = PageFont(8);
    // Set before the names are measured, since fontMetrics() answers for the painter's current
    // font.
    painter.setFont(small);
    qreal nameWidth = 0.0;
    for (const QString &line : content.summary)
        nameWidth = std::max<qreal>(nameWidth, painter.fontMetrics().horizontalAdvance(
                                                   line.section(QLatin1String(": "), 0, 0)));
    // The cap keeps a long name from squeezing out the values: at most 0.55 * 215 = 118.25 goes to
    // the names, which leaves the values at least 96.75.
    nameWidth = std::min<qreal>(nameWidth + 6, summaryWidth * 0.55);
    qreal y = top + 16;
    for (const QString &line : content.summary) {
        // Split at the first ": ", so a value may contain another one. A line without it is all
        // name and has an empty value, matching what section() measured above.
        const qsizetype colon = line.indexOf(QLatin1String(": "));
        const QString name = colon < 0 ? line : line.left(colon);
        const QString value = colon < 0 ? QString() : line.mid(colon + 2);
        const QRectF nameBox(width - summaryWidth, y, nameWidth - 4, 40);
        const QRectF valueBox(width - summaryWidth + nameWidth, y, summaryWidth - nameWidth, 40);
        // A wrapped name or value makes its line taller, and the next line starts below the taller
        // of the two; short lines keep the common height of 12.
        const qreal height =
            std::max({lineHeight, painter.boundingRect(nameBox, Qt::TextWordWrap, name).height(),
                      painter.boundingRect(valueBox, Qt::TextWordWrap, value).height()});
        painter.drawText(nameBox, Qt::TextWordWrap, name);
        painter.drawText(valueBox, Qt::TextWordWrap, value);
        y += height + 1;
    }
    // The painter was used directly, so the position is set by hand, below whichever block reaches
    // further down.
    pages.y() = std::max(top + histogramHeight, y) + 12;
}

// Rows as a table under a heading: row number, the file's columns, the
// density and the status. Every cell is printed whole, wrapped within its
// column where it is too long.
void DrawRows(ReportPages &pages, const ReportContent &content, const QString &title,
              const std::vector<ReportContent::Row> &rows)
{
    QPainter &painter = pages.painter();
    QStringList heading{QStringLiteral("row")};
    heading << content.columns << QStringLiteral("density") << QStringLiteral("status");
    const std::size_t columns = std::size_t(heading.size());
    const QFont small = PageFont(7);
    const QFont bold = PageFont(7, true);
    // The order must match the heading's: number, the file's columns, density, status. The widths
    // below are found by position, the first and the last two being treated apart from the rest.
    const auto cellsOf = [](const ReportContent::Row &row) {
        QStringList cells{QString::number(row.number)};
        cells << row.cells << row.density << row.status;
        return cells;
    };

    // Columns as wide as they need. The row number, the density and the status
    // (up to a third of the page) keep that; the file's own columns share the
    // rest, each at least a fair share, and what still does not fit wraps.
    std::vector<qreal> widths(columns, 0.0);
    // Widens the columns to hold these cells in the painter's current font, so the font has to be
    // set before each call. Cells beyond the heading's count are ignored.
    const auto need = [&](const QStringList &cells) {
        for (std::size_t i = 0; i < columns && i < std::size_t(cells.size()); ++i)
            widths[i] =
                std::max(widths[i], painter.fontMetrics().horizontalAdvance(cells[qsizetype(i)]) +
                                        2 * ReportPages::CellPadding);
    };
    painter.setFont(bold);
    need(heading);
    painter.setFont(small);
    for (const ReportContent::Row &row : rows)
        need(cellsOf(row));
    // Capped before the remaining width is worked out, so that what a long status gives up goes to
    // the file's own columns.
    widths.back() = std::min(widths.back(), pages.width() / 3);
    const qreal available = pages.width() - widths.front() - widths[columns - 2] - widths.back();
    // A view into widths, so the cuts below change the table's widths themselves. The heading has
    // at least three entries, so the length cannot go below zero; it is zero for a file without
    // columns.
    const std::span<qreal> shared(widths.data() + 1, columns - 3);
    qreal total = 0.0;
    for (const qreal width : shared)
        total += width;
    // When everything fits, the columns keep just the width they need and the table may be
    // narrower than the page.
    if (total > available && !shared.empty()) {
        // Wider columns give up what they need beyond a fair share, in
        // proportion.
        const qreal fair = available / qreal(shared.size());
        qreal excess = 0.0;
        for (const qreal width : shared)
            excess += std::max(0.0, width - fair);
        // With 300 available and needs of 60, 120 and 220, the fair share is 100, the excess 20 +
        // 120 = 140 and the cut 100. The columns become 60, 105.7 and 134.3, which add up to 300.
        // The excess is never less than the cut, so no column is cut below the fair share.
        const qreal cut = total - available;
        for (qreal &width : shared) {
            if (width > fair)
                width -= (width - fair) / excess * cut;
        }
    }

    pages.text(title, PageFont(9, true), 4);
    pages.table(
        heading, widths, rows.size(), [&](std::size_t row) { return cellsOf(rows[row]); },
        [&](std::size_t) { return small; });
}

// Says how many rows there are and whether all of them are listed. With 500 of 1200 listed, the
// title gives both numbers and points to the CSV export; with all listed it gives the total alone.
// The L in %L2 and %L3 writes the numbers with the locale's digit grouping.
QString ListTitle(const QString &what, std::size_t listed, std::uint64_t total,
                  const QString &order)
{
    if (listed < total)
        return QStringLiteral("%1: %L2 rows; the first %L3 %4 (Export CSV lists them all):")
            .arg(what)
            .arg(total)
            .arg(listed)
            .arg(order);
    return QStringLiteral("%1: %L2 %3 %4:")
        .arg(what)
        .arg(total)
        .arg(total == 1 ? QStringLiteral("row") : QStringLiteral("rows"), order);
}

// No band and no row out of band are told apart, since an empty list would read the same for both.
// The total decides, not the list, which may hold fewer rows.
void DrawOutOfBand(ReportPages &pages, const ReportContent &content)
{
    const QFont body = PageFont(9);
    if (!content.band) {
        pages.text(QStringLiteral("No acceptance band was set, so no row is out of band."), body);
        return;
    }
    if (content.outOfBandTotal == 0) {
        pages.text(QStringLiteral("No row is out of band."), body);
        return;
    }
    DrawRows(pages, content,
             ListTitle(QStringLiteral("Rows out of band"), content.outOfBand.size(),
                       content.outOfBandTotal, QStringLiteral("worst first")),
             content.outOfBand);
}

// States outright that every row has a density, so a missing table is not mistaken for a section
// left out.
void DrawWithoutDensity(ReportPages &pages, const ReportContent &content)
{
    if (content.withoutDensityTotal == 0) {
        pages.text(QStringLiteral("Every row has a density."), PageFont(9));
        return;
    }
    DrawRows(pages, content,
             ListTitle(QStringLiteral("Rows without a density (invalid, no result, overflow)"),
                       content.withoutDensity.size(), content.withoutDensityTotal,
                       QStringLiteral("in file order, each with its reason")),
             content.withoutDensity);
}

// Only where rows were left out: a report without them says nothing of it.
void DrawExcluded(ReportPages &pages, const ReportContent &content)
{
    if (content.excludedTotal == 0)
        return;
    DrawRows(pages, content,
             ListTitle(QStringLiteral("Rows left out of the statistics"), content.excluded.size(),
                       content.excludedTotal,
                       QStringLiteral("in file order, each with its reason")),
             content.excluded);
}

// Lines for who checked the lot, and when, to fill in by hand.
void DrawSignOff(ReportPages &pages)
{
    QPainter &painter = pages.painter();
    // Room for the whole block is asked for at once, so the lines and their labels stay together.
    // They take up 12 + 50 = 62 of the 70.
    pages.need(70);
    pages.y() += 12;
    painter.setFont(PageFont(9));
    // Each line stops 16 short of its third, which leaves a gap before the next one.
    const qreal third = pages.width() / 3;
    for (const auto &[index, label] :
         {std::pair(0, QStringLiteral("Checked by")), std::pair(1, QStringLiteral("Date")),
          std::pair(2, QStringLiteral("Signature"))}) {
        const qreal x = third * index;
        painter.drawLine(QPointF(x, pages.y() + 30), QPointF(x + third - 16, pages.y() + 30));
        painter.drawText(QPointF(x, pages.y() + 42), label);
    }
    pages.y() += 50;
}

} // namespace

// The painter must already be active on the device. The order of the calls is the order on paper,
// as each section goes on where the one before left the position.
void DrawReport(QPainter &painter, QPagedPaintDevice &device, const ReportContent &content)
{
    ReportPages pages(painter, device);
    DrawHeading(pages, content);
    DrawOverview(pages, content);
    DrawGroupsAndRun(pages, content.statistics);
    DrawOutOfBand(pages, content);
    DrawWithoutDensity(pages, content);
    DrawExcluded(pages, content);
    DrawSignOff(pages);
}

QString WriteReportPdf(const QString &path, const ReportContent &content)
{
    output::TargetFile target(path);
    // Opened before anything is drawn, so a destination that cannot be written is reported without
    // the work of drawing.
    if (!target.open())
        return target.error();
    // Drawn in memory first: Qt's writers take a short write for a whole one,
    // and only TargetFile::write() tells a full disk from success.
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        // The inner block ends the painter and destroys the writer before the buffer is read, so
        // the PDF is complete by then. The page size, margins and resolution are set before
        // begin(), so that they hold from the first page.
        QPdfWriter writer(&pdf);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(18, 18, 18, 18), QPageLayout::Millimeter);
        writer.setResolution(720);
        writer.setTitle(QStringLiteral("Lot density report: %1").arg(content.fileName));
        writer.setCreator(QStringLiteral("Varlo Calculator"));
        QPainter painter;
        if (!painter.begin(&writer))
            return QStringLiteral("the PDF could not be started");
        DrawReport(painter, writer, content);
        painter.end();
    }
    // The commit is tried only after a write that succeeded; either failure leaves its message in
    // the target. The earlier return, when the painter cannot begin, leaves without a commit.
    if (!target.write(std::string_view(pdf.data().constData(), std::size_t(pdf.data().size()))) ||
        !target.commit())
        return target.error();
    return {};
}

QString WriteHistogramPicture(const QString &path, const HistogramPicture &histogram,
                              const QString &caption)
{
    // The logical size for both formats; the layout in draw is given in these units, whatever the
    // number of pixels behind them.
    const QSize size(900, 460);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(14);
    // The caption above the histogram says what it is a picture of.
    const auto draw = [&](QPainter &painter) {
        // A new QImage holds uninitialized pixels, so the background has to be painted before
        // anything else.
        painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
        painter.setPen(Qt::black);
        painter.setFont(font);
        const QRectF captionBox(8, 6, size.width() - 16, 48);
        painter.drawText(captionBox, Qt::TextWordWrap, caption);
        // The caption's box ends at 6 + 48 = 54 and the histogram starts at 58. Its height of 460
        // - 66 = 394 takes it to 452, leaving the same margin of 8 below as at the sides.
        DrawHistogram(painter, QRectF(8, 58, size.width() - 16, size.height() - 66), histogram,
                      PaperPalette(), font);
    };
    // The suffix alone picks the format, in upper or lower case; any other suffix, or none, gets
    // PNG data.
    const bool svg =
        QFileInfo(path).suffix().compare(QLatin1String("svg"), Qt::CaseInsensitive) == 0;
#if !defined(VARLO_HAVE_SVG)
    // Refused before the target is opened, so the destination is not touched.
    if (svg)
        return QStringLiteral("this build cannot write SVG drawings; choose a PNG picture");
#endif
    output::TargetFile target(path);
    if (!target.open())
        return target.error();
    // In memory first, as for the report.
    QBuffer picture;
    picture.open(QIODevice::WriteOnly);
    if (svg) {
#if defined(VARLO_HAVE_SVG)
        QSvgGenerator generator;
        generator.setOutputDevice(&picture);
        generator.setSize(size);
        generator.setViewBox(QRect(QPoint(0, 0), size));
        generator.setTitle(QStringLiteral("Histogram of the densities"));
        generator.setDescription(caption + u'\n' + HistogramDescription(histogram));
        QPainter painter;
        if (!painter.begin(&generator))
            return QStringLiteral("the drawing could not be started");
        draw(painter);
        // The generator writes the drawing out when the painter ends, so this must come before the
        // buffer is read.
        painter.end();
#endif
    } else {
        // Twice the size on screen, so the picture stays sharp in a document.
        QImage image(size * 2, QImage::Format_RGB32);
        // Set before the painter is made, so that draw can keep to 900 by 460 units while the
        // image has 1800 by 920 pixels.
        image.setDevicePixelRatio(2.0);
        QPainter painter(&image);
        draw(painter);
        painter.end();
        if (!image.save(&picture, "PNG"))
            return QStringLiteral("the picture could not be encoded as PNG");
    }
    if (!target.write(
            std::string_view(picture.data().constData(), std::size_t(picture.data().size()))) ||
        !target.commit())
        return target.error();
    return {};
}

} // namespace varlo::lotview
