#include "lotview/BoxChart.h"

#include "lot/statistics_text.h"
#include "lotview/GroupModel.h"
#include "lotview/LotReading.h"
#include "regional/FieldSeparators.h"

#include <QPainter>

#include <algorithm>

namespace varlo::lotview
{

namespace
{

constexpr int RowHeight = 20;
constexpr int NameWidth = 110;
constexpr int AxisHeight = 20;
constexpr int Margin = 8;

QString Name(const lot::GroupFigures &group)
{
    QStringList cells;
    for (const std::string &cell : group.key)
        cells << QString::fromStdString(cell);
    QString name = cells.join(QLatin1Char(' '));
    if (group.differs())
        name = (group.test->z > 0 ? QStringLiteral("▲ ") : QStringLiteral("▼ ")) + name;
    return name;
}

} // namespace

BoxChart::BoxChart(const GroupModel &groups, QWidget *parent) : QWidget(parent), m_groups(groups)
{
    setObjectName(QStringLiteral("boxChart"));
    setAccessibleName(QStringLiteral("Box chart of the groups"));
}

void BoxChart::refresh(const Band &band)
{
    m_band = band;
    // The axis spans every box and whisker and the band; outliers beyond it
    // are drawn at its edge, so that one typing error does not squeeze the
    // boxes.
    bool any = false;
    for (int row = 0; row < m_groups.rowCount(); ++row) {
        const std::optional<lot::BoxFigures> &box = m_groups.group(row).box;
        if (!box)
            continue;
        m_low = any ? std::min(m_low, box->lowerWhisker) : box->lowerWhisker;
        m_high = any ? std::max(m_high, box->upperWhisker) : box->upperWhisker;
        any = true;
    }
    if (band.low)
        m_low = any ? std::min(m_low, *band.low) : *band.low;
    if (band.high && *band.high > 0)
        m_high = any || band.low ? std::max(m_high, *band.high) : *band.high;
    if (m_high - m_low < 1.0) {
        m_low -= 0.5;
        m_high += 0.5;
    }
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
                      QStringList names;
                      for (int row = 0; row < differing && row < 10; ++row)
                          names << Name(m_groups.group(row));
                      return names.join(QStringLiteral(", "));
                  }());
    setMinimumHeight(sizeHint().height());
    updateGeometry();
    update();
}

QSize BoxChart::sizeHint() const
{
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
    const double left = NameWidth + Margin;
    const double right = width() - Margin;
    const auto xOf = [&](double value) {
        return left +
               (std::clamp(value, m_low, m_high) - m_low) / (m_high - m_low) * (right - left);
    };
    const int rows = m_groups.rowCount();
    const double bottom = Margin + double(rows) * RowHeight;
    // The band.
    if (m_band.low || (m_band.high && *m_band.high > 0)) {
        QColor fill = palette().highlight().color();
        fill.setAlpha(40);
        const double from = xOf(m_band.low.value_or(m_low));
        const double to = xOf(m_band.high && *m_band.high > 0 ? *m_band.high : m_high);
        painter.fillRect(QRectF(from, Margin, to - from, bottom - Margin), fill);
    }
    // The axis: its ends and the band's edges.
    painter.drawLine(QPointF(left, bottom), QPointF(right, bottom));
    QFontMetrics metrics = fontMetrics();
    for (const double value : {m_low, m_high}) {
        const QString text = DensityText(value);
        const double x = std::clamp(xOf(value) - metrics.horizontalAdvance(text) / 2.0, left,
                                    right - metrics.horizontalAdvance(text));
        painter.drawText(QPointF(x, bottom + metrics.ascent() + 2), text);
    }

    // Only the rows in sight are drawn.
    QRect visible = visibleRegion().boundingRect();
    const int first = std::max(0, int((visible.top() - Margin) / RowHeight));
    const int last = std::min(rows - 1, int((visible.bottom() - Margin) / RowHeight) + 1);
    for (int row = first; row <= last; ++row) {
        const lot::GroupFigures &group = m_groups.group(row);
        const double top = Margin + double(row) * RowHeight;
        const double middle = top + RowHeight / 2.0;
        QFont font = painter.font();
        font.setBold(group.differs());
        painter.setFont(font);
        painter.setPen(palette().text().color());
        painter.drawText(QRectF(0, top, NameWidth, RowHeight), Qt::AlignRight | Qt::AlignVCenter,
                         metrics.elidedText(Name(group), Qt::ElideMiddle, NameWidth - 4));
        if (!group.box)
            continue;
        const lot::BoxFigures &box = *group.box;
        painter.drawLine(QPointF(xOf(box.lowerWhisker), middle),
                         QPointF(xOf(box.lowerQuartile), middle));
        painter.drawLine(QPointF(xOf(box.upperQuartile), middle),
                         QPointF(xOf(box.upperWhisker), middle));
        for (const double end : {box.lowerWhisker, box.upperWhisker})
            painter.drawLine(QPointF(xOf(end), middle - 4), QPointF(xOf(end), middle + 4));
        const QRectF body(xOf(box.lowerQuartile), top + 4,
                          std::max(xOf(box.upperQuartile) - xOf(box.lowerQuartile), 1.0),
                          RowHeight - 8);
        painter.fillRect(body, group.differs() ? palette().highlight() : palette().button());
        painter.drawRect(body);
        painter.setPen(QPen(palette().text().color(), 2));
        painter.drawLine(QPointF(xOf(box.median), top + 3),
                         QPointF(xOf(box.median), top + RowHeight - 3));
        painter.setPen(palette().text().color());
        for (const double outlier : box.outliers)
            painter.drawEllipse(QPointF(xOf(outlier), middle), 2.0, 2.0);
    }
}

} // namespace varlo::lotview
