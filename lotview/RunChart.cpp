#include "lotview/RunChart.h"

#include "lot/run_statistics.h"
#include "lot/statistics_text.h"
#include "lotview/LotReading.h"
#include "lotview/LotTable.h"
#include "regional/FieldSeparators.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace varlo::lotview
{

namespace
{

constexpr int LeftMargin = 56;
constexpr int TopMargin = 8;
constexpr int BottomMargin = 18;
constexpr int RightMargin = 8;

} // namespace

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
    m_analysed = false;
    if (isVisible())
        analyse();
}

QString RunChart::description()
{
    if (!m_analysed)
        analyse();
    return m_description;
}

void RunChart::showEvent(QShowEvent *event)
{
    if (!m_analysed)
        analyse();
    QWidget::showEvent(event);
}

void RunChart::setBand(const Band &band)
{
    // The limits and runs do not depend on the band; only its shading does.
    m_band = band;
    update();
}

void RunChart::analyse()
{
    m_analysed = true;
    m_tenths.clear();
    m_rows.clear();
    m_beyond.clear();
    m_longRuns.clear();
    m_limits.reset();
    m_trend.clear();
    m_description.clear();
    if (m_lot) {
        for (std::size_t i = 0; i < m_lot->rowCount(); ++i) {
            const LotTable::Row &row = m_lot->row(i);
            if (!m_lot->counted(i))
                continue;
            m_tenths.push_back(lot::DensityTenths(row.shown));
            m_rows.push_back(double(LotTable::number(i)));
        }
        const lot::RunFigures figures = lot::AnalyseRun(m_tenths, m_rows);
        m_mean = figures.densities.mean();
        if (figures.averageMovingRange)
            m_limits.emplace(figures.lowerLimit, figures.upperLimit);
        m_beyond = figures.beyondLimits;
        for (const lot::PointRun &run : figures.longRuns)
            m_longRuns.emplace_back(run.first, run.last());
        const std::string text = lot::FormatRunSummary(
            figures, [this](std::size_t index) { return std::uint64_t(m_rows[index]); },
            CurrentSeparators());
        m_description = QString::fromStdString(text).trimmed();
        const qsizetype trend = m_description.indexOf(QLatin1String("trend: "));
        if (trend >= 0)
            m_trend = m_description.mid(trend + 7).section(u'\n', 0, 0);
    }
    setAccessibleDescription(
        m_description.isEmpty()
            ? QStringLiteral("No densities")
            : QStringLiteral("%L1 densities in file order. ").arg(m_tenths.size()) +
                  QString(m_description).replace(u'\n', QStringLiteral("; ")));
    setToolTip(m_trend);
    update();
}

void RunChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    const QRect plot = rect().adjusted(LeftMargin, TopMargin + fontMetrics().height(), -RightMargin,
                                       -BottomMargin);
    painter.setPen(palette().text().color());
    if (m_tenths.empty() || plot.width() < 10 || plot.height() < 10) {
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("No densities"));
        return;
    }
    painter.drawText(QRect(LeftMargin, TopMargin, plot.width(), fontMetrics().height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(QStringLiteral("Trend: ") + m_trend, Qt::ElideRight,
                                              plot.width()));

    // The axis spans the limits, the band and the data, but a far outlier
    // (a typing error) is drawn at the edge instead of squeezing the rest.
    const auto [lowest, highest] = std::minmax_element(m_tenths.begin(), m_tenths.end());
    double low = double(*lowest) / 10.0;
    double high = double(*highest) / 10.0;
    if (m_limits) {
        const double span = std::max(m_limits->second - m_limits->first, 1.0);
        low = std::max(low, m_limits->first - span);
        high = std::min(high, m_limits->second + span);
        low = std::min(low, m_limits->first);
        high = std::max(high, m_limits->second);
    }
    if (m_band.low)
        low = std::min(low, *m_band.low);
    if (m_band.high && *m_band.high > 0)
        high = std::max(high, *m_band.high);
    if (high - low < 1.0) {
        low -= 0.5;
        high += 0.5;
    }
    const auto yOf = [&](double value) {
        const double clamped = std::clamp(value, low, high);
        return plot.bottom() - (clamped - low) / (high - low) * plot.height();
    };
    const std::size_t n = m_tenths.size();
    const auto xOf = [&](std::size_t index) {
        return plot.left() + (double(index) + 0.5) / double(n) * plot.width();
    };

    // The band, shaded and edged.
    const QColor shade = palette().highlight().color();
    if (m_band.low || (m_band.high && *m_band.high > 0)) {
        const double top = yOf(m_band.high && *m_band.high > 0 ? *m_band.high : high);
        const double bottom = yOf(m_band.low ? *m_band.low : low);
        QColor fill = shade;
        fill.setAlpha(40);
        painter.fillRect(QRectF(plot.left(), top, plot.width(), bottom - top), fill);
    }
    // Axis labels: the limits and the mean.
    painter.setPen(palette().text().color());
    painter.drawRect(plot.adjusted(0, 0, -1, -1));
    const auto label = [&](double value) {
        painter.drawText(QRectF(0, yOf(value) - 8, LeftMargin - 4, 16),
                         Qt::AlignRight | Qt::AlignVCenter, DensityText(value));
    };
    label(m_mean);
    painter.drawLine(QPointF(plot.left(), yOf(m_mean)), QPointF(plot.right(), yOf(m_mean)));
    if (m_limits) {
        QPen dashed(palette().text().color(), 1, Qt::DashLine);
        painter.setPen(dashed);
        for (const double limit : {m_limits->first, m_limits->second})
            painter.drawLine(QPointF(plot.left(), yOf(limit)), QPointF(plot.right(), yOf(limit)));
        painter.setPen(palette().text().color());
        label(m_limits->first);
        label(m_limits->second);
    }
    painter.drawText(QRect(plot.left(), plot.bottom() + 2, plot.width(), BottomMargin - 2),
                     Qt::AlignLeft | Qt::AlignTop,
                     QStringLiteral("row %L1").arg(qulonglong(m_rows.front())));
    painter.drawText(QRect(plot.left(), plot.bottom() + 2, plot.width(), BottomMargin - 2),
                     Qt::AlignRight | Qt::AlignTop,
                     QStringLiteral("row %L1").arg(qulonglong(m_rows.back())));

    // The densities: each pixel column's range when there are more than
    // columns, each point otherwise.
    painter.setPen(QPen(palette().text().color(), 1));
    const int columns = plot.width();
    if (n > std::size_t(columns)) {
        for (int column = 0; column < columns; ++column) {
            const std::size_t from = std::size_t(column) * n / std::size_t(columns);
            const std::size_t to = std::size_t(column + 1) * n / std::size_t(columns);
            if (from >= to)
                continue;
            const auto [a, b] = std::minmax_element(m_tenths.begin() + std::ptrdiff_t(from),
                                                    m_tenths.begin() + std::ptrdiff_t(to));
            const double x = plot.left() + column + 0.5;
            painter.drawLine(QPointF(x, yOf(double(*a) / 10.0)),
                             QPointF(x, yOf(double(*b) / 10.0)));
        }
    } else {
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath line;
        for (std::size_t i = 0; i < n; ++i) {
            const QPointF point(xOf(i), yOf(double(m_tenths[i]) / 10.0));
            if (i == 0)
                line.moveTo(point);
            else
                line.lineTo(point);
            painter.drawEllipse(point, 1.5, 1.5);
        }
        painter.drawPath(line);
    }
    // Beyond the limits: crosses, so that they show without colour too.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0xC0, 0x20, 0x20), 2));
    for (const std::size_t i : m_beyond) {
        const QPointF point(xOf(i), yOf(double(m_tenths[i]) / 10.0));
        painter.drawLine(point + QPointF(-4, -4), point + QPointF(4, 4));
        painter.drawLine(point + QPointF(-4, 4), point + QPointF(4, -4));
    }
    // Runs of 8 or more: a bar beneath the plot under their span.
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().text());
    for (const auto &[first, last] : m_longRuns) {
        const double left = xOf(first) - 2;
        painter.drawRect(QRectF(left, plot.bottom() - 4, std::max(xOf(last) + 2 - left, 2.0), 3));
    }
}

} // namespace varlo::lotview
