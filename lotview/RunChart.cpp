/*
 * Works out a lot's run and draws it as a chart. AnalyseRunOf turns table rows into a RunAnalysis,
 * in table order or by a column; DrawRun paints its picture and knows nothing of the widget, so
 * the report uses it too. RunChart holds the latest analysis and redoes it only when m_analysed is
 * false. A large lot is worked out on a pool thread by workOut, while description, picture and
 * leftOut need an answer at once and work it out in place. m_generation tells a late result from a
 * current one.
 */
#include "lotview/RunChart.h"

#include "lot/run_order.h"
#include "lot/run_statistics.h"
#include "lot/statistics_text.h"
#include "lotview/LotReading.h"
#include "lotview/LotTable.h"
#include "regional/FieldSeparators.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <unordered_set>
#include <utility>

namespace varlo::lotview
{

namespace
{

constexpr qreal LeftMargin = 56;
constexpr qreal TopMargin = 8;
constexpr qreal BottomMargin = 18;
constexpr qreal RightMargin = 8;

} // namespace

// Draws back to front: band, frame, mean and limits, densities, crosses, then bars. All painter
// settings are restored at the end, on the early return too.
void DrawRun(QPainter &painter, const QRectF &area, const RunPicture &picture, const Band &band,
             const QPalette &palette, const QFont &font)
{
    painter.save();
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    painter.fillRect(area, palette.base());
    const QRectF plot =
        area.adjusted(LeftMargin, TopMargin + metrics.height(), -RightMargin, -BottomMargin);
    // Width 0 is a cosmetic pen, one device pixel wide whatever the painter's scale.
    const QPen line(palette.text().color(), 0);
    painter.setPen(line);
    // The size test also keeps the divisions and the column count below meaningful when the widget
    // is squeezed to nothing.
    if (picture.tenths.empty() || plot.width() < 10 || plot.height() < 10) {
        painter.drawText(area, Qt::AlignCenter, QStringLiteral("No densities"));
        painter.restore();
        return;
    }
    painter.drawText(QRectF(plot.left(), area.top() + TopMargin, plot.width(), metrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(QStringLiteral("Trend: ") + picture.trend, Qt::ElideRight,
                                        plot.width()));

    // The axis spans the limits, the band and the data, but a far outlier
    // (a typing error) is drawn at the edge instead of squeezing the rest.
    const auto [lowest, highest] =
        std::minmax_element(picture.tenths.begin(), picture.tenths.end());
    double low = double(*lowest) / 10.0;
    double high = double(*highest) / 10.0;
    // With limits 360 and 400 the span is 40, so data may stretch the axis to 320 and 440 at most:
    // a typed 36 leaves the low end at 320. The outer min and max keep the limits themselves on
    // the axis when all the data lies within them.
    if (picture.limits) {
        const auto [lower, upper] = *picture.limits;
        const double span = std::max(upper - lower, 1.0);
        low = std::min(std::max(low, lower - span), lower);
        high = std::max(std::min(high, upper + span), upper);
    }
    // The band widens the axis after the cut, so it is in view however far it lies from the data.
    if (band.low)
        low = std::min(low, *band.low);
    if (band.high && *band.high > 0)
        high = std::max(high, *band.high);
    // Equal densities would make the range 0 and yOf divide by it: 380 alone gives 379.5 to 380.5.
    if (high - low < 1.0) {
        low -= 0.5;
        high += 0.5;
    }
    const auto yOf = [&](double value) {
        // Puts an outlier left off the axis on the plot's edge.
        const double clamped = std::clamp(value, low, high);
        return plot.bottom() - (clamped - low) / (high - low) * plot.height();
    };
    const std::size_t n = picture.tenths.size();
    const auto xOf = [&](std::size_t index) {
        // Each point stands in the middle of its own share of the width: of 4 points across 400
        // units, the first is at 50 and the last at 350.
        return plot.left() + (double(index) + 0.5) / double(n) * plot.width();
    };

    // The band, shaded.
    if (band.low || (band.high && *band.high > 0)) {
        // An open side is shaded up to the plot's edge.
        const double top = yOf(band.high && *band.high > 0 ? *band.high : high);
        const double bottom = yOf(band.low ? *band.low : low);
        QColor fill = palette.highlight().color();
        fill.setAlpha(40);
        painter.fillRect(QRectF(plot.left(), top, plot.width(), bottom - top), fill);
    }
    // Axis labels: the limits and the mean.
    painter.drawRect(plot);
    const auto label = [&](double value) {
        painter.drawText(QRectF(area.left(), yOf(value) - 8, LeftMargin - 4, 16),
                         Qt::AlignRight | Qt::AlignVCenter, DensityText(value));
    };
    label(picture.mean);
    painter.drawLine(QPointF(plot.left(), yOf(picture.mean)),
                     QPointF(plot.right(), yOf(picture.mean)));
    if (picture.limits) {
        painter.setPen(QPen(palette.text().color(), 0, Qt::DashLine));
        for (const double limit : {picture.limits->first, picture.limits->second})
            painter.drawLine(QPointF(plot.left(), yOf(limit)), QPointF(plot.right(), yOf(limit)));
        painter.setPen(line);
        label(picture.limits->first);
        label(picture.limits->second);
    }
    const QRectF under(plot.left(), plot.bottom() + 2, plot.width(), BottomMargin - 2);
    painter.drawText(under, Qt::AlignLeft | Qt::AlignTop, picture.first);
    painter.drawText(under, Qt::AlignRight | Qt::AlignTop, picture.last);

    // The densities: each column's range when there are more than columns,
    // each point otherwise.
    const int columns = int(plot.width());
    if (n > std::size_t(columns)) {
        for (int column = 0; column < columns; ++column) {
            // Integer bounds give each density to exactly one column: 10,000 densities over 400
            // columns are 25 each, 0 to 24 in the first. A line from the lowest to the highest
            // keeps a single extreme visible, where taking every 25th could miss it.
            const std::size_t from = std::size_t(column) * n / std::size_t(columns);
            const std::size_t to = std::size_t(column + 1) * n / std::size_t(columns);
            if (from >= to)
                continue;
            const auto [a, b] = std::minmax_element(picture.tenths.begin() + std::ptrdiff_t(from),
                                                    picture.tenths.begin() + std::ptrdiff_t(to));
            const double x = plot.left() + column + 0.5;
            painter.drawLine(QPointF(x, yOf(double(*a) / 10.0)),
                             QPointF(x, yOf(double(*b) / 10.0)));
        }
    } else {
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        for (std::size_t i = 0; i < n; ++i) {
            const QPointF point(xOf(i), yOf(double(picture.tenths[i]) / 10.0));
            if (i == 0)
                path.moveTo(point);
            else
                path.lineTo(point);
            painter.drawEllipse(point, 1.5, 1.5);
        }
        painter.drawPath(path);
    }
    // Beyond the limits: crosses, so that they show without colour too. A
    // large lot has tens of thousands, most of them on a cross drawn already:
    // one cross per two-pixel square, which looks the same and draws in a
    // fraction of the time.
    constexpr qreal CrossCell = 2;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0xC0, 0x20, 0x20), 2));
    std::unordered_set<std::uint64_t> crossed;
    for (const std::size_t i : picture.beyond) {
        const QPointF point(xOf(i), yOf(double(picture.tenths[i]) / 10.0));
        const QPoint pixel = (point / CrossCell).toPoint();
        // The square's x fills the upper 32 bits of the key and its y the lower. Both pass through
        // an unsigned 32-bit type first, as a negative y would otherwise spread its sign over x.
        // An insert that adds nothing means the square has its cross already.
        if (!crossed
                 .insert(std::uint64_t(std::uint32_t(pixel.x())) << 32 | std::uint32_t(pixel.y()))
                 .second)
            continue;
        painter.drawLine(point + QPointF(-4, -4), point + QPointF(4, 4));
        painter.drawLine(point + QPointF(-4, 4), point + QPointF(4, -4));
    }
    // Runs of 8 or more: a bar beneath the plot under their span, bars that
    // touch drawn as one.
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette.text());
    // The bar being gathered, not drawn yet because the next run may still lengthen it.
    std::optional<std::pair<double, double>> bar;
    const auto drawBar = [&] {
        if (bar)
            painter.drawRect(QRectF(bar->first, plot.bottom() - 4, bar->second - bar->first, 3));
    };
    for (const auto &[first, last] : picture.longRuns) {
        const double left = xOf(first) - 2;
        const double right = left + std::max(xOf(last) + 2 - left, 2.0);
        // Compared with the latest bar only, so runs are joined as they come in order. At one unit
        // per point, a run over points 0 to 7 covers -1.5 to 9.5 and one over 8 to 15 starts at
        // 6.5, so the two become one bar.
        if (bar && left >= bar->first && left <= bar->second) {
            bar->second = std::max(bar->second, right);
            continue;
        }
        drawBar();
        bar = {left, right};
    }
    // The last bar has no successor to cause its drawing.
    drawBar();
    painter.restore();
}

namespace
{

// Above this many rows the run is worked out on a thread of the pool while
// the window answers; below it at once.
constexpr std::size_t RowsWorkedOutAside = 100000;

// Takes the limits, the points beyond them and the long runs of `figures`.
void TakeFigures(RunPicture &picture, const lot::RunFigures &figures)
{
    picture.mean = figures.densities.mean();
    // Without an average moving range the limits stay empty, and the chart then leaves out their
    // lines and scales to the data and band alone.
    if (figures.averageMovingRange)
        picture.limits.emplace(figures.lowerLimit, figures.upperLimit);
    picture.beyond = figures.beyondLimits;
    // Kept as first and last point, both belonging to the run, as indexes into tenths like those
    // in beyond.
    for (const lot::PointRun &run : figures.longRuns)
        picture.longRuns.emplace_back(run.first, run.last());
}

// The run in the column's order; its description starts with the order.
RunAnalysis AnalyseOrdered(const LotTable &lot, const std::vector<bool> &counted,
                           std::size_t column, const Separators &separators)
{
    RunAnalysis analysis;
    // By index in the table, turned into row numbers for the words.
    lot::RunByColumn run;
    for (std::size_t i = 0; i < lot.rowCount(); ++i) {
        const LotTable::Row &row = lot.row(i);
        // Rows not counted are skipped, but the others keep their table index, by which their
        // cells are found again below.
        if (counted[i])
            run.add(i, lot.cell(i, column), row.shown);
    }
    lot::OrderedRun ordered = run.figures();
    analysis.picture.tenths = ordered.tenths;
    TakeFigures(analysis.picture, ordered.figures);
    const QString name = lot.columnNames()[column];
    // Names an end of the axis: for a column ordered by number, "spindle 12" rather than a bare
    // 12; for other orders the cell as it stands.
    const auto end = [&](std::size_t index) {
        const std::string_view cell = lot.cell(index, column);
        const QString text = QString::fromUtf8(cell.data(), qsizetype(cell.size()));
        return ordered.kind == lot::RunOrderKind::Number ? name + u' ' + text : text;
    };
    // Must come before the rows are turned into row numbers below, since the cells are looked up
    // by table index.
    if (!ordered.rows.empty()) {
        analysis.picture.first = end(ordered.rows.front());
        analysis.picture.last = end(ordered.rows.back());
    }
    for (std::uint64_t &row : ordered.rows)
        row = LotTable::number(row);
    for (std::uint64_t &row : ordered.unplaced)
        row = LotTable::number(row);
    analysis.description = QString::fromStdString(lot::FormatOrderedRunSummary(
                                                      ordered, name.toStdString(), separators))
                               .trimmed();
    // Takes the summary's second line, which is where the rows without a place in the order are
    // expected; a change in the summary's layout has to be followed here.
    if (!ordered.unplaced.empty())
        analysis.leftOut = analysis.description.section(u'\n', 1, 1);
    analysis.picture.order = QStringLiteral("the order of %1").arg(name);
    return analysis;
}

} // namespace

// A copy of which rows count, taken on the caller's thread so that a later exclusion does not
// alter an analysis under way. Without a lot it is empty.
std::vector<bool> CountedRows(const LotTable *lot)
{
    std::vector<bool> counted(lot ? lot->rowCount() : 0);
    for (std::size_t i = 0; i < counted.size(); ++i)
        counted[i] = lot->counted(i);
    return counted;
}

// Works from its arguments alone and touches no widget, which is what lets workOut call it on
// another thread. The flags in counted must be one per row of the lot. Without a lot the result is
// empty.
RunAnalysis AnalyseRunOf(const LotTable *lot, const std::vector<bool> &counted,
                         std::optional<std::size_t> order, const Separators &separators)
{
    RunAnalysis analysis;
    // A column number the lot does not have, such as one chosen for a wider table, falls back to
    // the table's order.
    if (lot && order && *order < lot->columnCount()) {
        analysis = AnalyseOrdered(*lot, counted, *order, separators);
    } else if (lot) {
        // Row numbers in step with tenths: entry i of both is the same counted row. If row 3 is
        // excluded, the third density stands beside the number of the row after it, so the words
        // name the table's rows and not positions in the run.
        std::vector<double> rows;
        rows.reserve(lot->rowCount());
        analysis.picture.tenths.reserve(lot->rowCount());
        for (std::size_t i = 0; i < lot->rowCount(); ++i) {
            const LotTable::Row &row = lot->row(i);
            if (!counted[i])
                continue;
            analysis.picture.tenths.push_back(lot::DensityTenths(row.shown));
            rows.push_back(double(LotTable::number(i)));
        }
        const lot::RunFigures figures = lot::AnalyseRun(analysis.picture.tenths, rows);
        TakeFigures(analysis.picture, figures);
        if (!rows.empty()) {
            analysis.picture.first = QStringLiteral("row %L1").arg(qulonglong(rows.front()));
            analysis.picture.last = QStringLiteral("row %L1").arg(qulonglong(rows.back()));
        }
        analysis.description =
            QString::fromStdString(
                lot::FormatRunSummary(
                    figures, [&rows](std::size_t index) { return std::uint64_t(rows[index]); },
                    separators))
                .trimmed();
    }
    // The chart's heading is cut from the summary: what follows "trend: ", 7 characters long, up
    // to the end of that line. A summary without it leaves the heading's text empty.
    const qsizetype trend = analysis.description.indexOf(QLatin1String("trend: "));
    if (trend >= 0)
        analysis.picture.trend = analysis.description.mid(trend + 7).section(u'\n', 0, 0);
    return analysis;
}

RunChart::RunChart(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("runChart"));
    setAccessibleName(QStringLiteral("Run chart"));
    setMinimumSize(240, 140);
}

void RunChart::setLot(std::shared_ptr<const LotTable> lot, const Band &band)
{
    m_lot = std::move(lot);
    m_band = band;
    invalidate();
    // A hidden chart only marks itself as out of date; showEvent, or the first question for its
    // figures, does the work.
    if (isVisible())
        workOut();
}

QString RunChart::description()
{
    // Waits for the full analysis here even when one is running on the pool, because the caller
    // needs the text now. The pool's result is then dropped as out of date.
    if (!m_analysed)
        analyse();
    return m_analysis.description;
}

const RunPicture &RunChart::picture()
{
    if (!m_analysed)
        analyse();
    return m_analysis.picture;
}

void RunChart::setOrder(std::optional<std::size_t> column)
{
    if (column == m_order)
        return;
    // Worked out when next asked for or drawn, so that an order set with a
    // new lot is not first worked through on the old one.
    m_order = column;
    invalidate();
    update();
}

QString RunChart::leftOut()
{
    if (!m_analysed)
        analyse();
    return m_analysis.leftOut;
}

void RunChart::showEvent(QShowEvent *event)
{
    // Started before the first paint, so that a small lot is ready by then and a large one shows
    // its waiting text.
    if (!m_analysed)
        workOut();
    QWidget::showEvent(event);
}

void RunChart::setBand(const Band &band)
{
    // The limits and runs do not depend on the band; only its shading does.
    m_band = band;
    update();
}

// Works the run out if it is out of date, and does nothing when the analysis still holds.
void RunChart::refresh()
{
    if (!m_analysed)
        workOut();
}

// Marks the analysis as out of date without starting another. Clearing m_workingOut lets workOut
// begin anew while an older task still runs; that task is not stopped, only its result ignored.
void RunChart::invalidate()
{
    m_analysed = false;
    // A run still worked out aside is of the lot or order before.
    ++m_generation;
    m_workingOut = false;
}

void RunChart::analyse()
{
    // Raises the generation before the work, so that a result still on its way from the pool
    // cannot replace this one.
    invalidate();
    apply(AnalyseRunOf(m_lot.get(), CountedRows(m_lot.get()), m_order, CurrentSeparators()));
}

void RunChart::workOut()
{
    // Painting and showing both come here, and without this test each repaint would queue another
    // task for the same lot.
    if (m_workingOut)
        return;
    if (!m_lot || m_lot->rowCount() < RowsWorkedOutAside) {
        analyse();
        return;
    }
    // Set before the repaint, which chooses the waiting text by it.
    m_workingOut = true;
    setAccessibleDescription(
        QStringLiteral("Working out the run of %L1 rows").arg(m_lot->rowCount()));
    update();
    // The table's rows never change once shown, so the pool's thread may read
    // them; which are excluded may, so that is taken here. The result comes
    // back to this thread, and is dropped if the chart is gone or has another
    // lot, order or exclusions by then.
    QThreadPool::globalInstance()->start(
        [chart = QPointer<RunChart>(this), generation = m_generation, lot = m_lot,
         counted = CountedRows(m_lot.get()), order = m_order, separators = CurrentSeparators()] {
            // The task owns all it reads: the shared lot stays alive even if the chart takes
            // another one meanwhile, and the flags and separators are copies.
            RunAnalysis analysis = AnalyseRunOf(lot.get(), counted, order, separators);
            // Posted to the application object because the chart may be deleted by now. The
            // pointer to the chart is looked at only on that object's thread, where the chart
            // lives, so it cannot vanish between the test and the call.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [chart, generation, analysis = std::move(analysis)]() mutable {
                    // The generation differs if the lot or order changed, or if the figures were
                    // asked for and worked out in place while the task ran.
                    if (chart && chart->m_generation == generation && chart->m_workingOut)
                        chart->apply(std::move(analysis));
                },
                Qt::QueuedConnection);
        });
}

// Both ways of working out end here, on the widget's own thread. The description goes to screen
// readers as one line, with its line breaks turned into "; ", since they cannot read the drawing.
void RunChart::apply(RunAnalysis analysis)
{
    m_analysis = std::move(analysis);
    m_analysed = true;
    m_workingOut = false;
    const QString &description = m_analysis.description;
    setAccessibleDescription(description.isEmpty()
                                 ? QStringLiteral("No densities")
                                 : QStringLiteral("%L1 densities in %2. ")
                                           .arg(m_analysis.picture.tenths.size())
                                           .arg(m_analysis.picture.order) +
                                       QString(description).replace(u'\n', QStringLiteral("; ")));
    setToolTip(m_analysis.picture.trend);
    update();
    // Last, with the analysis and flags already set, so that the callback can ask for picture or
    // description without starting the work again.
    if (m_whenAnalysed)
        m_whenAnalysed();
}

void RunChart::paintEvent(QPaintEvent *)
{
    // A small lot is worked out within this call and drawn below; for a large one the call only
    // starts the task, and the waiting text is painted until apply asks for a repaint.
    if (!m_analysed)
        workOut();
    QPainter painter(this);
    if (m_workingOut) {
        painter.fillRect(rect(), palette().base());
        painter.setPen(palette().text().color());
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("Working out the run…"));
        return;
    }
    DrawRun(painter, rect(), m_analysis.picture, m_band, palette(), font());
}

} // namespace varlo::lotview
