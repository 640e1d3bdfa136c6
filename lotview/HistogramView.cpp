/*
 * Draws a histogram of densities with plain functions, and wraps it in a widget that answers mouse
 * and keyboard. Positions are in tenths of a g/dm3, and FrameFor turns area, picture and font into
 * the scales that drawing, hit testing and the focus frame share, so a click lands on the bar that
 * was painted. A bar is named by its slot, which is a bin's index or one of the two markers for
 * the far densities. The widget keeps the picture and the keyboard's bar; a click or Enter goes
 * through choose, which marks the bar and emits binChosen for the owner to filter by.
 */
#include "lotview/HistogramView.h"

#include <QAccessible>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLocale>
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

// "1 package", "1,250 packages".
QString Packages(std::uint64_t count)
{
    return count == 1 ? QStringLiteral("1 package")
                      : QStringLiteral("%1 packages").arg(QLocale().toString(qulonglong(count)));
}

// Where the parts of a histogram go inside the area it is drawn in.
struct Frame {
    // The part of the area left for the bars once the margins for labels and names are taken off;
    // x and y map into it.
    QRectF plot;
    double first = 0.0; // tenths at the plot's left edge
    double last = 1.0;  // and at its right edge
    // The count at the plot's upper edge. It stays at 1 or more because y divides by it, and
    // FrameFor makes it a multiple of countStep.
    std::uint64_t top = 1;
    std::uint64_t countStep = 1;

    qreal x(double tenths) const
    {
        // Linear from first at the left edge to last at the right. BinAt computes the inverse of
        // this formula, so a change here has to be made there too.
        return plot.left() + (tenths - first) / (last - first) * plot.width();
    }
    qreal y(double count) const { return plot.bottom() - count / double(top) * plot.height(); }
};

// Where the far densities' bars stand: one bin wide, apart from the others.
double BelowSlot(const lot::Bins &bins)
{
    // With bins of 5 tenths starting at 1800 the bar runs from 1792 to 1797, which leaves a gap of
    // 3 tenths, 0.6 of a bin, before the first bin. AboveSlot leaves the same gap on the other
    // side.
    return bins.start - 1.6 * bins.width;
}
double AboveSlot(const lot::Bins &bins)
{
    return bins.highEdge(bins.counts.size() - 1) + 0.6 * bins.width;
}

// Where a bin, or the bar of the far densities, is drawn: from, to.
std::pair<double, double> SlotDrawn(const lot::Bins &bins, std::size_t slot)
{
    // The two far markers are no indexes into the counts, so they are sorted out before lowEdge
    // and highEdge are asked about a bin.
    if (slot == lot::Bins::FarBelow)
        return {BelowSlot(bins), BelowSlot(bins) + bins.width};
    if (slot == lot::Bins::FarAbove)
        return {AboveSlot(bins), AboveSlot(bins) + bins.width};
    return {bins.lowEdge(slot), bins.highEdge(slot)};
}

// The count behind any slot, for tooltips, clicks and announcements. An index past the last bin
// gives 0 rather than reading beyond the counts.
std::uint64_t SlotCount(const lot::Bins &bins, std::size_t slot)
{
    if (slot == lot::Bins::FarBelow)
        return bins.below;
    if (slot == lot::Bins::FarAbove)
        return bins.above;
    return slot < bins.counts.size() ? bins.counts[slot] : 0;
}

// The bars from left to right, the far densities' among them where there are
// any.
std::vector<std::size_t> Slots(const lot::Bins &bins)
{
    // The order here is the order in which the arrow keys walk. Empty bins are included, while a
    // far bar is listed only when it holds something, as it is drawn only then.
    std::vector<std::size_t> bars;
    if (bins.below)
        bars.push_back(lot::Bins::FarBelow);
    for (std::size_t i = 0; i < bins.counts.size(); ++i)
        bars.push_back(i);
    if (bins.above)
        bars.push_back(lot::Bins::FarAbove);
    return bars;
}

// A step between labels of 1, 2 or 5 times a power of ten, wide enough for
// `labels` labels at most over `span`.
double TickStep(double span, double labels)
{
    // For a span of 1250 and 8 labels the rough step is 156.25; the loop climbs 1, 10, 100 and
    // returns 200, the first of 1, 2 or 5 times a power of ten that is large enough. The result is
    // at least 1, which lets the count axis use it as a whole number.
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

// Depends on nothing but its arguments. Callers must pass the same area, picture and font that
// were used for drawing, or their positions will not match what is on screen. Without bins the
// frame keeps its default scales.
Frame FrameFor(const QRectF &area, const HistogramPicture &picture, const QFont &font)
{
    const QFontMetricsF metrics(font);
    Frame frame;
    const lot::Bins &bins = picture.bins;
    if (!bins.counts.empty()) {
        // The axis reaches out to a far bar only when that bar has a count; otherwise it begins
        // and ends with the bins.
        frame.first = bins.below ? BelowSlot(bins) : bins.start;
        frame.last =
            bins.above ? AboveSlot(bins) + bins.width : bins.highEdge(bins.counts.size() - 1);
        std::uint64_t most = std::max(bins.below, bins.above);
        most = std::max(most, *std::ranges::max_element(bins.counts));
        // At least 1, so that bins that are all empty still give a usable scale.
        most = std::max<std::uint64_t>(1, most);
        // The count axis ends on a tick.
        const double lines = std::max(2.0, area.height() / (metrics.height() * 2.5));
        // A highest count of 1,250 with room for 10 lines gives a rough step of 125, so a step of
        // 200, and the top is rounded up to 1,400.
        frame.countStep = std::uint64_t(TickStep(double(most), lines));
        frame.top = (most + frame.countStep - 1) / frame.countStep * frame.countStep;
    }
    // The left margin is measured from the label of the top count, the largest number on that
    // axis, so it grows with the counts.
    const qreal left =
        metrics.horizontalAdvance(QLocale().toString(qulonglong(frame.top))) + metrics.height();
    const qreal top = metrics.height() * 2.4;    // room for the names of the marks
    const qreal bottom = metrics.height() * 3.4; // labels, far values, the unit
    frame.plot = area.adjusted(left, top, -metrics.height(), -bottom);
    return frame;
}

// Whether a bin lies outside the band, by the middle of the densities it
// holds; with the band's limits on its edges (lot::Bins::closedAt), each bin
// lies wholly inside or wholly outside.
bool OutsideBand(const lot::Bins &bins, std::size_t i, const Band &band)
{
    // The end of a bin's range is exclusive and densities come in whole tenths. A bin holding 1800
    // up to but not including 1805 has its last density at 1804 and its middle at 1802.
    const auto [first, past] = bins.held(i);
    const double middle = (first + past - 1.0) / 2.0;
    return (band.low && middle < lot::Tenths(*band.low)) ||
           (band.high && middle > lot::Tenths(*band.high));
}

// The band behind everything, its limits drawn as lines so that it is seen
// without its colour too.
void DrawBand(QPainter &painter, const Frame &frame, const HistogramPicture &picture,
              const QPalette &palette)
{
    const Band &band = picture.band;
    if (!band.low && !band.high)
        return;
    const QRectF &plot = frame.plot;
    const qreal from = band.low ? frame.x(lot::Tenths(*band.low)) : plot.left();
    // On the edge the upper limit closes, else where the next density would
    // begin.
    const double high = band.high ? lot::Tenths(*band.high) : 0.0;
    const qreal to = !band.high              ? plot.right()
                     : picture.bins.closedAt ? frame.x(high)
                                             : frame.x(high + 1.0);
    // A limit can lie beyond the densities plotted, so the shading is cut to the plot and does not
    // run over the labels.
    const QRectF shaded =
        QRectF(QPointF(from, plot.top()), QPointF(to, plot.bottom())).intersected(plot);
    QColor colour = palette.color(QPalette::Highlight);
    colour.setAlphaF(0.16f);
    painter.fillRect(shaded, colour);
    painter.setPen(QPen(palette.color(QPalette::WindowText), 1.0, Qt::DotLine));
    // An open side was set to the plot's own edge above, and the strict comparisons leave that
    // out: a dotted line stands for a real limit inside the plot.
    for (const qreal edge : {from, to}) {
        if (edge > plot.left() && edge < plot.right())
            painter.drawLine(QPointF(edge, plot.top()), QPointF(edge, plot.bottom()));
    }
}

// Bars, outlined in the text colour so they stand out on any background;
// those outside the band hatched, not only lighter.
void DrawBars(QPainter &painter, const Frame &frame, const HistogramPicture &picture,
              const QPalette &palette)
{
    const QColor text = palette.color(QPalette::WindowText);
    const lot::Bins &bins = picture.bins;
    QColor inside = palette.color(QPalette::Highlight);
    inside.setAlphaF(0.75f);
    QColor outside = inside;
    outside.setAlphaF(0.35f);
    // Draws one bar in up to three passes over the same rectangle: the fill, a hatch when it is
    // outside the band, and a hatch in the other direction with a thicker outline when it is
    // selected. A selected bar outside the band is therefore cross-hatched.
    const auto bar = [&](double from, double to, std::uint64_t count, bool out, bool selected) {
        const QRectF rect(QPointF(frame.x(from), frame.y(double(count))),
                          QPointF(frame.x(to), frame.plot.bottom()));
        painter.setPen(QPen(text, 0.8));
        painter.setBrush(out ? outside : inside);
        painter.drawRect(rect);
        if (out) {
            painter.setBrush(QBrush(text, Qt::FDiagPattern));
            painter.drawRect(rect);
        }
        if (selected) {
            painter.setBrush(QBrush(text, Qt::BDiagPattern));
            painter.setPen(QPen(text, 2.0));
            painter.drawRect(rect);
        }
    };
    for (std::size_t i = 0; i < bins.counts.size(); ++i) {
        // An empty bin is skipped because a rectangle of no height would still leave its outline
        // on the axis.
        if (bins.counts[i] != 0)
            bar(bins.lowEdge(i), bins.highEdge(i), bins.counts[i],
                OutsideBand(bins, i, picture.band), picture.selected == i);
    }
    // The far densities, each group with its count and its farthest value.
    const QFontMetricsF metrics(painter.font());
    // Far bars are drawn as outside whatever the band is. The count goes above the bar and the
    // farthest value one line below the axis labels, where it does not collide with them.
    const auto far = [&](std::size_t which, std::uint64_t count, double farthest) {
        const double slot = SlotDrawn(bins, which).first;
        bar(slot, slot + bins.width, count, true, picture.selected == which);
        painter.setPen(text);
        const QString label = QLocale().toString(qulonglong(count));
        const qreal middle = frame.x(slot + bins.width / 2);
        painter.drawText(
            QPointF(middle - metrics.horizontalAdvance(label) / 2, frame.y(double(count)) - 3),
            label);
        const QString value = QStringLiteral("far: %1").arg(DensityText(farthest / 10.0));
        painter.drawText(QPointF(middle - metrics.horizontalAdvance(value) / 2,
                                 frame.plot.bottom() + 4 + metrics.ascent() + metrics.height()),
                         value);
    };
    if (bins.below)
        far(lot::Bins::FarBelow, bins.below, bins.lowest);
    if (bins.above)
        far(lot::Bins::FarAbove, bins.above, bins.highest);
    painter.setBrush(Qt::NoBrush);
}

// Needs at least one bin, as it asks for the upper edge of the last; DrawHistogram returns before
// this when there are none.
void DrawAxes(QPainter &painter, const QRectF &area, const Frame &frame, const lot::Bins &bins,
              const QPalette &palette)
{
    const QFontMetricsF metrics(painter.font());
    const QRectF &plot = frame.plot;
    painter.setPen(QPen(palette.color(QPalette::WindowText), 1.0));
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    painter.drawLine(plot.bottomLeft(), plot.topLeft());
    const double from = bins.start;
    const double to = bins.highEdge(bins.counts.size() - 1);
    const double labelWidth = metrics.horizontalAdvance(DensityText(to / 10.0)) * 1.6;
    const double pixels = frame.x(to) - frame.x(from);
    // Ticks on multiples of the bins' width, so that they stand on edges.
    const double step =
        std::max(1.0, std::round(TickStep((to - from) / bins.width, pixels / labelWidth))) *
        bins.width;
    // The small allowance keeps the last tick when adding up the steps overshoots the end by a
    // rounding error.
    for (double tick = from; tick <= to + 1e-9; tick += step) {
        const qreal x = frame.x(tick);
        painter.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + 4));
        const QString label = DensityText(tick / 10.0);
        const qreal width = metrics.horizontalAdvance(label);
        // Kept inside the area: the last label is never cut.
        const qreal left = std::clamp(x - width / 2, area.left(), area.right() - width);
        painter.drawText(QPointF(left, plot.bottom() + 4 + metrics.ascent()), label);
    }
    painter.drawText(QRectF(plot.left(), plot.bottom() + metrics.height() * 2 + 2, plot.width(),
                            metrics.height()),
                     Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("density in g/dm3"));
    // The top is a multiple of the step, so the last tick falls on the plot's upper edge.
    for (std::uint64_t count = 0; count <= frame.top; count += frame.countStep) {
        const qreal y = frame.y(double(count));
        painter.drawLine(QPointF(plot.left() - 4, y), QPointF(plot.left(), y));
        const QString label = QLocale().toString(qulonglong(count));
        painter.drawText(QPointF(plot.left() - 6 - metrics.horizontalAdvance(label),
                                 y + metrics.ascent() / 2 - 1),
                         label);
    }
}

// The mean and ±2 SD: thin lines named with their values above the plot; a
// mark beyond the plot stands at its edge with an arrow.
void DrawMarks(QPainter &painter, const QRectF &area, const Frame &frame,
               const HistogramPicture &picture, const QPalette &palette)
{
    if (!picture.mean)
        return;
    const QFontMetricsF metrics(painter.font());
    const QRectF &plot = frame.plot;
    const QColor text = palette.color(QPalette::WindowText);
    // The mean named on the first line above the plot, the ±2 SD marks on
    // the second, each name on the far side of its line, so that close marks
    // never write over each other.
    const auto mark = [&](double value, const QString &name, Qt::PenStyle style, int line,
                          Qt::Alignment side) {
        // From g/dm3 to tenths, plus half a tenth to stand in the middle of the tenth named: a
        // mean of 185.0 is drawn at 1850.5.
        qreal x = frame.x(value * 10.0 + 0.5);
        QString label = QStringLiteral("%1 %2").arg(name, DensityText(value));
        // A mark held at the edge has its name moved to the inner side of the line, with the arrow
        // pointing to where the true value lies.
        if (x < plot.left()) {
            x = plot.left();
            label = QStringLiteral("\u25C0 ") + label;
            side = Qt::AlignRight;
        } else if (x > plot.right()) {
            x = plot.right();
            label += QStringLiteral(" \u25B6");
            side = Qt::AlignLeft;
        }
        painter.setPen(QPen(text, 1.2, style));
        painter.drawLine(QPointF(x, plot.top() - 2), QPointF(x, plot.bottom()));
        const qreal width = metrics.horizontalAdvance(label);
        qreal left = x - width / 2;
        if (side == Qt::AlignLeft)
            left = x - width - 2;
        else if (side == Qt::AlignRight)
            left = x + 2;
        painter.drawText(QPointF(std::clamp(left, area.left(), area.right() - width),
                                 area.top() + metrics.ascent() + line * metrics.height()),
                         label);
    };
    mark(*picture.mean, QStringLiteral("mean"), Qt::SolidLine, 0, Qt::AlignHCenter);
    // With no spread the two marks would fall on the mean itself, so they are left out.
    if (picture.deviation > 0.0) {
        mark(*picture.mean - 2 * picture.deviation, QStringLiteral("\u22122 SD"), Qt::DashLine, 1,
             Qt::AlignLeft);
        mark(*picture.mean + 2 * picture.deviation, QStringLiteral("+2 SD"), Qt::DashLine, 1,
             Qt::AlignRight);
    }
}

} // namespace

// The order of the steps is the order of the layers: the shaded band lies under the bars, and the
// marks are drawn over both. The painter's state is saved and restored on both ways out, so the
// caller's font and pen survive.
void DrawHistogram(QPainter &painter, const QRectF &area, const HistogramPicture &picture,
                   const QPalette &palette, const QFont &font)
{
    painter.save();
    painter.setFont(font);
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (picture.bins.counts.empty()) {
        painter.setPen(palette.color(QPalette::WindowText));
        painter.drawText(area, Qt::AlignCenter, QStringLiteral("No densities to show"));
        painter.restore();
        return;
    }
    const Frame frame = FrameFor(area, picture, font);
    DrawBand(painter, frame, picture, palette);
    DrawBars(painter, frame, picture, palette);
    DrawAxes(painter, area, frame, picture.bins, palette);
    DrawMarks(painter, area, frame, picture, palette);
    painter.restore();
}

// Only the horizontal position counts, so pointing above a short bar finds it as well. The margins
// and the gaps beside the far bars give no bin.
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
    // The far bars stand outside the range of the bins and are tried first. Their place is
    // computed even when they are empty, hence the check of the count.
    for (const std::size_t far : {lot::Bins::FarBelow, lot::Bins::FarAbove}) {
        const auto [from, to] = SlotDrawn(bins, far);
        if (SlotCount(bins, far) != 0 && tenths >= from && tenths < to)
            return far;
    }
    if (tenths < bins.start || tenths >= bins.highEdge(bins.counts.size() - 1))
        return std::nullopt;
    // With a start of 1800 and a width of 5, position 1812.4 gives 2.48 and so bin 2. The minimum
    // catches a quotient rounded up to the number of bins at the very end.
    const auto i = std::size_t(std::floor((tenths - bins.start) / bins.width));
    return std::min(i, bins.counts.size() - 1);
}

QString BinRange(const lot::Bins &bins, std::size_t slot)
{
    if (slot == lot::Bins::FarBelow)
        return QStringLiteral("far below the others, down to %1 g/dm3")
            .arg(DensityText(bins.lowest / 10.0));
    if (slot == lot::Bins::FarAbove)
        return QStringLiteral("far above the others, up to %1 g/dm3")
            .arg(DensityText(bins.highest / 10.0));
    const auto [first, past] = bins.held(slot);
    // The end is exclusive in whole tenths, so 1800 to 1805 reads as "180.0 to 180.4" and
    // neighbouring bins do not name the same density twice.
    return QStringLiteral("%1 to %2 g/dm3")
        .arg(DensityText(first / 10.0), DensityText((past - 1.0) / 10.0));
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
    if (bins.below)
        parts << QStringLiteral("Far below the others: %1, down to %2 g/dm3.")
                     .arg(bins.below)
                     .arg(DensityText(bins.lowest / 10.0));
    for (std::size_t i = 0; i < bins.counts.size(); ++i)
        parts << QStringLiteral("%1: %2.").arg(BinRange(bins, i)).arg(bins.counts[i]);
    if (bins.above)
        parts << QStringLiteral("Far above the others: %1, up to %2 g/dm3.")
                     .arg(bins.above)
                     .arg(DensityText(bins.highest / 10.0));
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

// Replaces the picture, its selection included. The keyboard's bar is an index into the bins, so
// it is kept when only the band, the marks or the selection changed and dropped when the bins
// themselves did.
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
            QToolTip::showText(
                help->globalPos(),
                QStringLiteral("%1: %2").arg(BinRange(m_picture.bins, *bin),
                                             Packages(SlotCount(m_picture.bins, *bin))),
                this);
        } else {
            QToolTip::hideText();
            // An ignored tooltip event goes on to the parent widget, even though true is returned
            // here.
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
        // With a bar chosen, the focus frame goes around its whole column from the plot's top to
        // the axis, so that a bin without a bar can be seen to have the focus too.
        if (m_cursor) {
            const Frame frame = FrameFor(QRectF(rect()), m_picture, font());
            const auto [from, to] = SlotDrawn(m_picture.bins, *m_cursor);
            option.rect = QRectF(QPointF(frame.x(from) - 2, frame.plot.top()),
                                 QPointF(frame.x(to) + 2, frame.plot.bottom() + 2))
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
    // A click on an empty bin changes nothing, and a filter already set stays. A click beside the
    // bars passes on no bin, which clears both the cursor and the filter.
    if (bin && SlotCount(m_picture.bins, *bin) == 0)
        return;
    m_cursor = bin;
    choose(bin == m_picture.selected ? std::nullopt : bin);
}

void HistogramView::keyPressEvent(QKeyEvent *event)
{
    const std::vector<std::size_t> bars = Slots(m_picture.bins);
    if (bars.empty())
        return QWidget::keyPressEvent(event);
    // Without a cursor the search result is the end and place equals the number of bars. Left and
    // Right then both start at the first bar; otherwise they stop at the ends rather than wrap
    // around.
    const auto at = m_cursor ? std::ranges::find(bars, *m_cursor) : bars.end();
    const auto place = std::size_t(at - bars.begin());
    switch (event->key()) {
    case Qt::Key_Left:
        m_cursor = at != bars.end() && place > 0 ? bars[place - 1] : bars.front();
        break;
    case Qt::Key_Right:
        m_cursor = at != bars.end() ? bars[std::min(place + 1, bars.size() - 1)] : bars.front();
        break;
    case Qt::Key_Home:
        m_cursor = bars.front();
        break;
    case Qt::Key_End:
        m_cursor = bars.back();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (m_cursor)
            choose(m_cursor == m_picture.selected ? std::nullopt : m_cursor);
        return;
    case Qt::Key_Escape:
        // Esc is used up only when there is a selection to clear. Otherwise it is passed on, so a
        // parent can still act on it.
        if (m_picture.selected) {
            choose(std::nullopt);
            return;
        }
        return QWidget::keyPressEvent(event);
    default:
        return QWidget::keyPressEvent(event);
    }
    // The bar stood on is announced as the tooltip would show it.
    const QString said = QStringLiteral("%1: %2").arg(
        BinRange(m_picture.bins, *m_cursor), Packages(SlotCount(m_picture.bins, *m_cursor)));
    setAccessibleName(QStringLiteral("Histogram of the densities, %1").arg(said));
    QAccessibleEvent nameChanged(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&nameChanged);
    update();
}

// Marks the bar before telling the listener, so the owner need not hand back a new picture merely
// to show the choice.
void HistogramView::choose(std::optional<std::size_t> bin)
{
    m_picture.selected = bin;
    update();
    emit binChosen(bin);
}

} // namespace varlo::lotview
