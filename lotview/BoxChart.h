#pragma once

#include "lotview/LotReading.h"

#include <QWidget>

#include <vector>

namespace varlo::lotview
{

class GroupModel;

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
    double m_low = 0.0;
    double m_high = 1.0;
};

} // namespace varlo::lotview
