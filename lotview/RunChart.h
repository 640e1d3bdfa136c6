#pragma once

// moc cannot parse the standard library headers these bring.
#ifndef Q_MOC_RUN
#include "lot/run_statistics.h"
#include "lotview/LotReading.h"
#endif

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QPainter;

namespace varlo::lotview
{

class LotTable;

// What a run chart shows, drawn the same on the screen and on a report page.
struct RunPicture {
    std::vector<std::int64_t> tenths; // the densities in the run's order
    double mean = 0.0;
    std::optional<std::pair<double, double>> limits;           // lower, upper
    std::vector<std::size_t> beyond;                           // by index in the run
    std::vector<std::pair<std::size_t, std::size_t>> longRuns; // first, last
    QString trend;                                             // in words
    QString order = QStringLiteral("file order");              // or "the order of time"
    QString first; // what the run's ends are, "row 1", under the axis
    QString last;
};

// A lot's run as the chart shows it and says it: the picture, the lines of
// the summary, and the rows an order left out, in words.
struct RunAnalysis {
    RunPicture picture;
    QString description;
    QString leftOut;
};

// Which rows of `lot` the statistics take (LotTable::counted), taken on the
// window's thread: the rows excluded may change while a run is worked out.
std::vector<bool> CountedRows(const LotTable *lot);
// Works out the run of the rows `counted` of `lot` (none: no densities) in
// the order of its column `order`, or in file order; pure, so that it may run
// on another thread.
RunAnalysis AnalyseRunOf(const LotTable *lot, const std::vector<bool> &counted,
                         std::optional<std::size_t> order, const Separators &separators);

// Draws `picture` into `area` in the colours of `palette` and in `font`: the
// trend in words above, the band shaded, the mean and the control limits
// (dashed) named at the left, the densities (each column's lowest to highest
// where there are more densities than columns), the points beyond the limits
// as crosses and the long runs as bars beneath them.
void DrawRun(QPainter &painter, const QRectF &area, const RunPicture &picture, const Band &band,
             const QPalette &palette, const QFont &font);

// The lot's densities over its run, in file order or a column's: the band shaded, the mean,
// the control limits of an individuals chart (dashed), the points beyond them
// as crosses and the runs of 8 or more on one side of the mean as a bar
// beneath them; the trend in words above. A lot of more packages than pixels
// is drawn as each pixel column's lowest to highest density, so a million
// packages draw as fast as a thousand, and are only worked through once the
// chart is shown, on a thread of the pool for a large lot while the window
// answers. Its accessible description says what the chart shows, as
// varlo-density --summary does.
class RunChart : public QWidget
{
public:
    explicit RunChart(QWidget *parent = nullptr);

    void setLot(std::shared_ptr<const LotTable> lot, const Band &band);
    void setBand(const Band &band);
    // The run in the order of the lot's column `column` (a time or a number),
    // or with none in the file's.
    void setOrder(std::optional<std::size_t> column);
    // Rows with a density left out of the run as their cell is no time or
    // number of the order, said in words; empty when none is.
    QString leftOut();
    // The run's lines as the command's summary gives them; empty without a lot.
    QString description();
    // What the chart shows, worked out now if it was not yet.
    const RunPicture &picture();

    QSize sizeHint() const override { return {520, 260}; }
    // Works the run out if it is not: at once for a small lot, aside for a
    // large one (onAnalysed tells when it is done).
    void refresh();
    // Whether the run shown is worked out, not still being worked out aside.
    bool ready() const { return m_analysed; }
    // Called each time a run has been worked out.
    void onAnalysed(std::function<void()> analysed) { m_whenAnalysed = std::move(analysed); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void invalidate();
    // Works the run out now.
    void analyse();
    // Works it out now for a small lot, aside for a large one.
    void workOut();
    void apply(RunAnalysis analysis);

    std::shared_ptr<const LotTable> m_lot;
    // The run is worked out when the chart is first shown, not while a lot
    // loads behind a hidden chart.
    bool m_analysed = true;
    bool m_workingOut = false;
    std::uint64_t m_generation = 0;
    Band m_band;
    std::optional<std::size_t> m_order;
    RunAnalysis m_analysis;
    std::function<void()> m_whenAnalysed;
};

} // namespace varlo::lotview
