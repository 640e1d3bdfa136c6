#include "lotview/HistogramView.h"

#include <QAccessible>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace varlo::lotview
{

namespace
{

// Where the parts of a histogram go inside the area it is drawn in.
struct Frame {
    QRectF plot;
    double first = 0.0; // tenths at the plot's left edge
    double last = 1.0;  // and at its right edge
    std::uint64_t top = 1;

    qreal x(double tenths) const
    {
        return plot.left() + (tenths - first) / (last - first) * plot.width();
    }
    qreal y(double count) const { return plot.bottom() - count / double(top) * plot.height(); }
};

Frame FrameFor(const QRectF &area, const HistogramPicture &picture, const QFont &font)
{
    const QFontMetricsF metrics(font);
    Frame frame;
    const lot::Bins &bins = picture.bins;
    if (!bins.counts.empty()) {
        frame.first = bins.start;
        frame.last = bins.highEdge(bins.counts.size() - 1);
        frame.top = std::max<std::uint64_t>(1, *std::ranges::max_element(bins.counts));
    }
    const qreal left = metrics.horizontalAdvance(QString::number(frame.top)) + metrics.height();
    const qreal top = metrics.height() * 2.4; // room for the names of the marks
    const qreal bottom = metrics.height() * 2.8;
    frame.plot = area.adjusted(left, top, -metrics.height(), -bottom);
    return frame;
}

// A step between axis labels of 1, 2 or 5 times a power of ten tenths, wide
// enough for `labels` labels at most.
double TickStep(double span, double labels)
{
    const double rough = span / std::max(1.0, labels);
    double step = 1.0;
    while (step < rough) {
        if (step * 2.0 >= rough)
            return step * 2.0;
        if (step * 5.0 >= rough)
            return step * 5.0;
        step *= 10.0;
    }
    return step;
}

} // namespace

void DrawHistogram(QPainter &painter, const QRectF &area, const HistogramPicture &picture,
                   const QPalette &palette, const QFont &font)
{
    painter.save();
    painter.setFont(font);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QColor text = palette.color(QPalette::WindowText);
    const QFontMetricsF metrics(font);
    const lot::Bins &bins = picture.bins;
    if (bins.counts.empty()) {
        painter.setPen(text);
        painter.drawText(area, Qt::AlignCenter, QStringLiteral("No densities to show"));
        painter.restore();
        return;
    }
    const Frame frame = FrameFor(area, picture, font);
    const QRectF &plot = frame.plot;

    // The band first, behind everything, with its edges drawn as lines so that
    // it is seen without its colour too.
    if (picture.band.low || picture.band.high) {
        const qreal from = picture.band.low ? frame.x(lot::Tenths(*picture.band.low)) : plot.left();
        const qreal to =
            picture.band.high ? frame.x(lot::Tenths(*picture.band.high) + 1.0) : plot.right();
        const QRectF shaded =
            QRectF(QPointF(from, plot.top()), QPointF(to, plot.bottom())).intersected(plot);
        QColor band = palette.color(QPalette::Highlight);
        band.setAlphaF(0.16f);
        painter.fillRect(shaded, band);
        painter.setPen(QPen(text, 1.0, Qt::DotLine));
        for (const qreal edge : {from, to}) {
            if (edge > plot.left() && edge < plot.right())
                painter.drawLine(QPointF(edge, plot.top()), QPointF(edge, plot.bottom()));
        }
    }

    // Bars, outlined in the text colour so they stand out on any background.
    QColor bar = palette.color(QPalette::Highlight);
    bar.setAlphaF(0.75f);
    for (std::size_t i = 0; i < bins.counts.size(); ++i) {
        if (bins.counts[i] == 0)
            continue;
        const QRectF rect(QPointF(frame.x(bins.lowEdge(i)), frame.y(double(bins.counts[i]))),
                          QPointF(frame.x(bins.highEdge(i)), plot.bottom()));
        painter.setPen(QPen(text, 0.8));
        painter.setBrush(bar);
        painter.drawRect(rect);
        if (picture.selected == i) {
            painter.setBrush(QBrush(text, Qt::BDiagPattern));
            painter.setPen(QPen(text, 2.0));
            painter.drawRect(rect);
        }
    }
    painter.setBrush(Qt::NoBrush);

    // Axes, ticks and labels.
    painter.setPen(QPen(text, 1.0));
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    painter.drawLine(plot.bottomLeft(), plot.topLeft());
    const double labelWidth = metrics.horizontalAdvance(DensityText(frame.last / 10.0)) * 1.6;
    const double step = TickStep(frame.last - frame.first, plot.width() / labelWidth);
    for (double tick = std::ceil(frame.first / step) * step; tick <= frame.last; tick += step) {
        const qreal x = frame.x(tick);
        painter.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + 4));
        const QString label = DensityText(tick / 10.0);
        const qreal width = metrics.horizontalAdvance(label);
        painter.drawText(QPointF(x - width / 2, plot.bottom() + 4 + metrics.ascent()), label);
    }
    const QString unit = QStringLiteral("density in g/dm3");
    painter.drawText(
        QRectF(plot.left(), plot.bottom() + metrics.height() + 6, plot.width(), metrics.height()),
        Qt::AlignHCenter | Qt::AlignTop, unit);
    for (const std::uint64_t count : {std::uint64_t(0), frame.top}) {
        const qreal y = frame.y(double(count));
        painter.drawLine(QPointF(plot.left() - 4, y), QPointF(plot.left(), y));
        const QString label = QString::number(count);
        painter.drawText(QPointF(plot.left() - 6 - metrics.horizontalAdvance(label),
                                 y + metrics.ascent() / 2 - 1),
                         label);
    }

    // The mean and ±2 SD: thin lines, named above the plot.
    if (picture.mean) {
        // The mean named on the first line above the plot, the ±2 SD marks on
        // the second, each name on the far side of its line, so that close
        // marks never write over each other.
        const auto mark = [&](double value, const QString &name, Qt::PenStyle style, int line,
                              Qt::Alignment side) {
            const qreal x = frame.x(value * 10.0 + 0.5);
            if (x < plot.left() || x > plot.right())
                return;
            painter.setPen(QPen(text, 1.2, style));
            painter.drawLine(QPointF(x, plot.top() - 2), QPointF(x, plot.bottom()));
            const qreal width = metrics.horizontalAdvance(name);
            qreal left = x - width / 2;
            if (side == Qt::AlignLeft)
                left = x - width - 2;
            else if (side == Qt::AlignRight)
                left = x + 2;
            painter.drawText(QPointF(std::clamp(left, area.left(), area.right() - width),
                                     area.top() + metrics.ascent() + line * metrics.height()),
                             name);
        };
        mark(*picture.mean, QStringLiteral("mean"), Qt::SolidLine, 0, Qt::AlignHCenter);
        if (picture.deviation > 0.0) {
            mark(*picture.mean - 2 * picture.deviation, QStringLiteral("-2 SD"), Qt::DashLine, 1,
                 Qt::AlignLeft);
            mark(*picture.mean + 2 * picture.deviation, QStringLiteral("+2 SD"), Qt::DashLine, 1,
                 Qt::AlignRight);
        }
    }
    painter.restore();
}

std::optional<std::size_t> BinAt(const QRectF &area, const HistogramPicture &picture,
                                 const QFont &font, qreal x)
{
    const lot::Bins &bins = picture.bins;
    if (bins.counts.empty())
        return std::nullopt;
    const Frame frame = FrameFor(area, picture, font);
    if (x < frame.plot.left() || x >= frame.plot.right())
        return std::nullopt;
    const double tenths =
        frame.first + (x - frame.plot.left()) / frame.plot.width() * (frame.last - frame.first);
    const auto i = std::size_t(std::floor((tenths - bins.start) / bins.width));
    return std::min(i, bins.counts.size() - 1);
}

QString BinRange(const lot::Bins &bins, std::size_t i)
{
    return QStringLiteral("%1 to %2 g/dm3")
        .arg(DensityText(bins.lowEdge(i) / 10.0), DensityText((bins.highEdge(i) - 1.0) / 10.0));
}

QString HistogramDescription(const HistogramPicture &picture)
{
    const lot::Bins &bins = picture.bins;
    if (bins.counts.empty())
        return QStringLiteral("No densities to show.");
    QStringList parts;
    parts << QStringLiteral("Histogram of %1 densities in %2 bins of %3 g/dm3.")
                 .arg(bins.total())
                 .arg(bins.counts.size())
                 .arg(DensityText(bins.width / 10.0));
    for (std::size_t i = 0; i < bins.counts.size(); ++i)
        parts << QStringLiteral("%1: %2.").arg(BinRange(bins, i)).arg(bins.counts[i]);
    return parts.join(u' ');
}

HistogramView::HistogramView(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setAccessibleName(QStringLiteral("Histogram of the densities"));
    describe();
}

void HistogramView::setPicture(const HistogramPicture &picture)
{
    const bool newBins = picture.bins.counts != m_picture.bins.counts ||
                         picture.bins.start != m_picture.bins.start ||
                         picture.bins.width != m_picture.bins.width;
    m_picture = picture;
    if (newBins)
        m_cursor.reset();
    describe();
    update();
}

QSize HistogramView::sizeHint() const
{
    const int line = fontMetrics().height();
    return {line * 36, line * 14};
}

QSize HistogramView::minimumSizeHint() const
{
    const int line = fontMetrics().height();
    return {line * 16, line * 9};
}

void HistogramView::describe()
{
    setAccessibleDescription(HistogramDescription(m_picture));
}

bool HistogramView::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const std::optional<std::size_t> bin =
            BinAt(QRectF(rect()), m_picture, font(), help->pos().x());
        if (bin) {
            QToolTip::showText(help->globalPos(),
                               QStringLiteral("%1: %2 packages")
                                   .arg(BinRange(m_picture.bins, *bin))
                                   .arg(m_picture.bins.counts[*bin]),
                               this);
        } else {
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
    return QWidget::event(event);
}

void HistogramView::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    DrawHistogram(painter, QRectF(rect()), m_picture, palette(), font());
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rect().adjusted(1, 1, -1, -1);
        if (m_cursor) {
            const Frame frame = FrameFor(QRectF(rect()), m_picture, font());
            option.rect =
                QRectF(QPointF(frame.x(m_picture.bins.lowEdge(*m_cursor)) - 2, frame.plot.top()),
                       QPointF(frame.x(m_picture.bins.highEdge(*m_cursor)) + 2,
                               frame.plot.bottom() + 2))
                    .toAlignedRect();
        }
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
    }
}

void HistogramView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    const std::optional<std::size_t> bin =
        BinAt(QRectF(rect()), m_picture, font(), event->position().x());
    if (bin && m_picture.bins.counts[*bin] == 0)
        return;
    m_cursor = bin;
    choose(bin == m_picture.selected ? std::nullopt : bin);
}

void HistogramView::keyPressEvent(QKeyEvent *event)
{
    const std::size_t count = m_picture.bins.counts.size();
    if (count == 0)
        return QWidget::keyPressEvent(event);
    switch (event->key()) {
    case Qt::Key_Left:
        m_cursor = m_cursor && *m_cursor > 0 ? *m_cursor - 1 : 0;
        break;
    case Qt::Key_Right:
        m_cursor = m_cursor ? std::min(*m_cursor + 1, count - 1) : 0;
        break;
    case Qt::Key_Home:
        m_cursor = 0;
        break;
    case Qt::Key_End:
        m_cursor = count - 1;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (m_cursor)
            choose(m_cursor == m_picture.selected ? std::nullopt : m_cursor);
        return;
    case Qt::Key_Escape:
        if (m_picture.selected) {
            choose(std::nullopt);
            return;
        }
        return QWidget::keyPressEvent(event);
    default:
        return QWidget::keyPressEvent(event);
    }
    // The bar stood on is announced as the tooltip would show it.
    const QString said = QStringLiteral("%1: %2 packages")
                             .arg(BinRange(m_picture.bins, *m_cursor))
                             .arg(m_picture.bins.counts[*m_cursor]);
    setAccessibleName(QStringLiteral("Histogram of the densities, %1").arg(said));
    QAccessibleEvent nameChanged(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&nameChanged);
    update();
}

void HistogramView::choose(std::optional<std::size_t> bin)
{
    m_picture.selected = bin;
    update();
    emit binChosen(bin);
}

} // namespace varlo::lotview
