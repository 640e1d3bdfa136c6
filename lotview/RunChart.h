#pragma once

#include "lotview/LotReading.h"

#include <QWidget>

#include <memory>
#include <vector>

namespace varlo::lotview
{

class LotTable;

// The lot's densities over its run, in file order: the band shaded, the mean,
// the control limits of an individuals chart (dashed), the points beyond them
// as crosses and the runs of 8 or more on one side of the mean as a bar
// beneath them; the trend in words above. A lot of more packages than pixels
// is drawn as each pixel column's lowest to highest density, so a million
// packages draw as fast as a thousand, and are only worked through once the
// chart is shown. Its accessible description says what
// the chart shows, as varlo-density --summary does.
class RunChart : public QWidget
{
public:
    explicit RunChart(QWidget *parent = nullptr);

    void setLot(std::shared_ptr<const LotTable> lot, const Band &band);
    void setBand(const Band &band);
    // The run's lines as the command's summary gives them; empty without a lot.
    QString description();

    QSize sizeHint() const override { return {520, 260}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void analyse();

    std::shared_ptr<const LotTable> m_lot;
    // The run is worked out when the chart is first shown, not while a lot
    // loads behind a hidden chart.
    bool m_analysed = true;
    Band m_band;
    std::vector<std::int64_t> m_tenths;
    std::vector<double> m_rows;
    double m_mean = 0.0;
    std::optional<std::pair<double, double>> m_limits;
    std::vector<std::size_t> m_beyond;
    std::vector<std::pair<std::size_t, std::size_t>> m_longRuns; // first, last
    QString m_trend;
    QString m_description;
};

} // namespace varlo::lotview
