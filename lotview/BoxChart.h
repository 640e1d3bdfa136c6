#pragma once

// moc cannot parse the standard library headers these bring.
#ifndef Q_MOC_RUN
#include "lot/group_statistics.h"
#include "lotview/LotReading.h"
#endif

#include <QWidget>

#include <span>
#include <vector>

class QPainter;

namespace varlo::lotview
{

class GroupModel;

// The density axis of a box chart: it spans every box and whisker and the
// band; outliers beyond it are drawn at its edge, so that one typing error
// does not squeeze the boxes.
struct BoxAxis {
    double low = 0.0;
    double high = 1.0;
};
BoxAxis BoxAxisOf(std::span<const lot::GroupFigures> groups, const Band &band);

// Draws `groups` as rows of boxes filling `area` from its top, drawn the same
// on the screen and on a report page: each group's name (those that differ
// marked "▲" or "▼" and in bold) in the first `nameWidth` of the area, then
// its median, quartiles, whiskers and outliers along `axis`, the band shaded
// behind.
void DrawBoxRows(QPainter &painter, const QRectF &area, qreal nameWidth,
                 std::span<const lot::GroupFigures> groups, const BoxAxis &axis, const Band &band,
                 const QPalette &palette, const QFont &font);
// The axis under rows drawn by DrawBoxRows into an area of the same left,
// right and name width: a line at `y` and its ends in g/dm3 beneath.
void DrawBoxAxis(QPainter &painter, const QRectF &area, qreal nameWidth, qreal y,
                 const BoxAxis &axis, const QPalette &palette, const QFont &font);

// One box per group along the density axis, in the group table's first order
// (the groups that differ first, marked "▲" or "▼" beside their name, not by
// colour alone): median, quartiles, whiskers and outliers as points, the band
// shaded behind. A row per group, so that a few hundred groups stay readable
// in a scroll area: the marked ones on top.
class BoxChart : public QWidget
{
public:
    explicit BoxChart(const GroupModel &groups, QWidget *parent = nullptr);

    // Follows the groups after the model is set; `band` shades the axis.
    void refresh(const Band &band);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const GroupModel &m_groups;
    Band m_band;
    BoxAxis m_axis;
};

} // namespace varlo::lotview
