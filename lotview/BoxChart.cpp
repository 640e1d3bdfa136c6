/*
 * Draws one horizontal box per group, all on a common density scale, with the band shaded behind
 * them. `refresh` takes the band and works out the scale from all groups; `paintEvent` uses what
 * it stored, so the scale stays the same whichever rows are in sight. `refresh` therefore has to
 * run again when the groups or the band change. The drawing functions get their painter, area,
 * colours and font from the caller and keep no state of their own.
 */
#include "lotview/BoxChart.h"

#include "lot/statistics_text.h"
#include "lotview/GroupModel.h"
#include "lotview/LotReading.h"
#include "regional/FieldSeparators.h"

#include <QPainter>
#include <QPalette>

#include <algorithm>

namespace varlo::lotview
{

namespace
{

constexpr int RowHeight = 20;
constexpr int NameWidth = 110;
constexpr int AxisHeight = 20;
// Also the gap between names and scale. `DrawBoxRows` and `DrawBoxAxis` must both add it, or the
// boxes would not line up with the axis.
constexpr int Margin = 8;

QString Name(const lot::GroupFigures &group)
{
    QStringList cells;
    for (const std::string &cell : group.key)
        cells << QString::fromStdString(cell);
    QString name = cells.join(QLatin1Char(' '));
    // `test` is read without a check of its own, so a group that differs must have one. The sign
    // of `z` picks the arrow.
    if (group.differs())
        name = (group.test->z > 0 ? QStringLiteral("▲ ") : QStringLiteral("▼ ")) + name;
    return name;
}

bool HasBand(const Band &band)
{
    // A low limit counts whenever it is set, even at 0, while a high limit of 0 or less counts as
    // none. The same test on `high` recurs wherever the band is used below.
    return band.low || (band.high && *band.high > 0);
}

} // namespace

BoxAxis BoxAxisOf(std::span<const lot::GroupFigures> groups, const Band &band)
{
    BoxAxis axis;
    // Tells whether a box has set the axis yet. The first box replaces the axis's initial values,
    // which would otherwise be mixed into the minimum and maximum.
    bool any = false;
    for (const lot::GroupFigures &group : groups) {
        if (!group.box)
            continue;
        // Only the whiskers widen the axis, not the outliers, so one stray density does not
        // squeeze all the boxes together.
        axis.low = any ? std::min(axis.low, group.box->lowerWhisker) : group.box->lowerWhisker;
        axis.high = any ? std::max(axis.high, group.box->upperWhisker) : group.box->upperWhisker;
        any = true;
    }
    if (band.low)
        axis.low = any ? std::min(axis.low, *band.low) : *band.low;
    if (band.high && *band.high > 0)
        axis.high = any || band.low ? std::max(axis.high, *band.high) : *band.high;
    // Boxes that all lie at 365.0 would leave a width of 0, by which the drawing divides; this
    // makes it 364.5 to 365.5.
    if (axis.high - axis.low < 1.0) {
        axis.low -= 0.5;
        axis.high += 0.5;
    }
    return axis;
}

void DrawBoxRows(QPainter &painter, const QRectF &area, qreal nameWidth,
                 std::span<const lot::GroupFigures> groups, const BoxAxis &axis, const Band &band,
                 const QPalette &palette, const QFont &font)
{
    // The row height is divided by the number of groups, so an empty span has to leave first.
    if (groups.empty())
        return;
    painter.save();
    const double left = area.left() + nameWidth + Margin;
    const double right = area.right();
    const auto xOf = [&](double value) {
        // A value off the scale is drawn at its edge, which is where outliers beyond the axis end
        // up. On an axis from 350 to 370, 365 lies three quarters of the way across.
        return left + (std::clamp(value, axis.low, axis.high) - axis.low) / (axis.high - axis.low) *
                          (right - left);
    };
    const double rowHeight = area.height() / double(groups.size());
    // The band is painted before the rows so that the boxes lie on top of it. A side without a
    // limit is shaded to the end of the axis.
    if (HasBand(band)) {
        QColor fill = palette.highlight().color();
        fill.setAlpha(40);
        const double from = xOf(band.low.value_or(axis.low));
        const double to = xOf(band.high && *band.high > 0 ? *band.high : axis.high);
        painter.fillRect(QRectF(from, area.top(), to - from, area.height()), fill);
    }
    // Width 0 is Qt's cosmetic pen, one pixel wide at any scale of the painter.
    const QPen line(palette.text().color(), 0);
    const double pad = std::max(1.0, rowHeight / 5);
    for (std::size_t row = 0; row < groups.size(); ++row) {
        const lot::GroupFigures &group = groups[row];
        const double top = area.top() + double(row) * rowHeight;
        const double middle = top + rowHeight / 2.0;
        QFont name = font;
        // Bold is set before the name is shortened, since the bold font is also the one that
        // measures it.
        name.setBold(group.differs());
        painter.setFont(name);
        painter.setPen(line);
        painter.drawText(
            QRectF(area.left(), top, nameWidth, rowHeight), Qt::AlignRight | Qt::AlignVCenter,
            QFontMetricsF(name).elidedText(Name(group), Qt::ElideMiddle, nameWidth - 4));
        // A group without a box still keeps its row and its name, so the rows below it stay in
        // place.
        if (!group.box)
            continue;
        const lot::BoxFigures &box = *group.box;
        painter.drawLine(QPointF(xOf(box.lowerWhisker), middle),
                         QPointF(xOf(box.lowerQuartile), middle));
        painter.drawLine(QPointF(xOf(box.upperQuartile), middle),
                         QPointF(xOf(box.upperWhisker), middle));
        for (const double end : {box.lowerWhisker, box.upperWhisker})
            painter.drawLine(QPointF(xOf(end), middle - rowHeight / 5),
                             QPointF(xOf(end), middle + rowHeight / 5));
        // At least 1 wide, so that a box whose quartiles are equal can still be seen. With rows 20
        // high the padding is 4 and the body 12.
        const QRectF body(xOf(box.lowerQuartile), top + pad,
                          std::max(xOf(box.upperQuartile) - xOf(box.lowerQuartile), 1.0),
                          rowHeight - 2 * pad);
        painter.fillRect(body, group.differs() ? palette.highlight() : palette.button());
        painter.drawRect(body);
        painter.setPen(QPen(palette.text().color(), std::max(1.0, rowHeight / 10)));
        painter.drawLine(QPointF(xOf(box.median), top + pad - 1),
                         QPointF(xOf(box.median), top + rowHeight - pad + 1));
        // Back to the thin pen, or the outliers would be outlined as thickly as the median.
        painter.setPen(line);
        const double dot = std::max(1.0, rowHeight / 10);
        for (const double outlier : box.outliers)
            painter.drawEllipse(QPointF(xOf(outlier), middle), dot, dot);
    }
    painter.restore();
}

void DrawBoxAxis(QPainter &painter, const QRectF &area, qreal nameWidth, qreal y,
                 const BoxAxis &axis, const QPalette &palette, const QFont &font)
{
    painter.save();
    // These edges must match those in `DrawBoxRows`. Only the left and right of `area` matter
    // here; the height of the line comes from `y`.
    const double left = area.left() + nameWidth + Margin;
    const double right = area.right();
    painter.setPen(QPen(palette.text().color(), 0));
    painter.setFont(font);
    painter.drawLine(QPointF(left, y), QPointF(right, y));
    const QFontMetricsF metrics(font);
    for (const double value : {axis.low, axis.high}) {
        const QString text = DensityText(value);
        const double x = left + (value - axis.low) / (axis.high - axis.low) * (right - left);
        // The label is centred on its end of the axis and then pushed inward, as half of it would
        // otherwise stick out past the scale.
        const double from = std::clamp(x - metrics.horizontalAdvance(text) / 2.0, left,
                                       right - metrics.horizontalAdvance(text));
        // Text drawn at a point sits with its baseline there, so the ascent is added to bring it
        // below the line.
        painter.drawText(QPointF(from, y + metrics.ascent() + 2), text);
    }
    painter.restore();
}

BoxChart::BoxChart(const GroupModel &groups, QWidget *parent) : QWidget(parent), m_groups(groups)
{
    setObjectName(QStringLiteral("boxChart"));
    setAccessibleName(QStringLiteral("Box chart of the groups"));
}

void BoxChart::refresh(const Band &band)
{
    m_band = band;
    // Taken over all groups, not just the visible ones, and kept for `paintEvent`.
    m_axis = BoxAxisOf(m_groups.groups(), band);
    const int differing = m_groups.differing();
    setAccessibleDescription(
        differing == 0
            ? QStringLiteral("%L1 boxes, one per group; none differs from the rest of the lot")
                  .arg(m_groups.rowCount())
            : QStringLiteral("%L1 boxes, one per group; drawn first and marked, the %L2 that "
                             "differ: ")
                      .arg(m_groups.rowCount())
                      .arg(differing) +
                  [this, differing] {
                      // Relies on the model listing the differing groups first, so that rows 0 to
                      // `differing` - 1 are the ones to name. At most ten are named: with 14, the
                      // text gives the number 14 and the first ten names.
                      QStringList names;
                      for (int row = 0; row < differing && row < 10; ++row)
                          names << Name(m_groups.group(row));
                      return names.join(QStringLiteral(", "));
                  }());
    // Rows have a fixed height when painted, so a lower widget would cut off the last ones and the
    // axis.
    setMinimumHeight(sizeHint().height());
    updateGeometry();
    update();
}

QSize BoxChart::sizeHint() const
{
    // Room for one row is kept even without groups, for the "No groups" text. Twelve groups need
    // 20 + 16 + 240 = 276.
    return {420, AxisHeight + Margin * 2 + RowHeight * std::max(1, m_groups.rowCount())};
}

void BoxChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    painter.setPen(palette().text().color());
    if (m_groups.rowCount() == 0) {
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("No groups"));
        return;
    }
    const int rows = m_groups.rowCount();
    const QRectF all(0, Margin, width() - Margin, double(rows) * RowHeight);
    DrawBoxAxis(painter, all, NameWidth, all.bottom(), m_axis, palette(), font());
    // Only the rows in sight are drawn.
    const QRect visible = visibleRegion().boundingRect();
    // With the visible part starting at 208, (208 - 8) / 20 makes row 10 the first.
    const int first = std::max(0, int((visible.top() - Margin) / RowHeight));
    // One row more than the division gives, held to the last row there is.
    const int last = std::min(rows - 1, int((visible.bottom() - Margin) / RowHeight) + 1);
    // Happens when only the axis below the rows is in sight; the count passed to `subspan` would
    // otherwise be wrong.
    if (first > last)
        return;
    // The area covers exactly the rows passed on, so dividing its height by their number gives
    // `RowHeight` again and each row lands in its usual place.
    DrawBoxRows(painter,
                QRectF(0, Margin + double(first) * RowHeight, all.width(),
                       double(last - first + 1) * RowHeight),
                NameWidth,
                m_groups.groups().subspan(std::size_t(first), std::size_t(last - first + 1)),
                m_axis, m_band, palette(), font());
}

} // namespace varlo::lotview
