#pragma once

// moc cannot parse the standard library headers these bring.
#ifndef Q_MOC_RUN
#include "lot/histogram_bins.h"
#include "lotview/LotReading.h"
#endif

#include <QWidget>

#include <optional>

class QPainter;

namespace varlo::lotview
{

// What a histogram shows, drawn the same on the screen, in a picture file and
// on a report page.
struct HistogramPicture {
    lot::Bins bins;
    Band band;
    std::optional<double> mean; // with the standard deviation: the ±2 SD marks
    double deviation = 0.0;
    std::optional<std::size_t> selected; // a bin, or lot::Bins::FarBelow, FarAbove
};

// Draws `picture` into `area` in the colours of `palette` and in `font`:
// count bars over an axis in g/dm3, the band shaded behind them, the mean and
// ±2 standard deviations as thin marks named in words.
void DrawHistogram(QPainter &painter, const QRectF &area, const HistogramPicture &picture,
                   const QPalette &palette, const QFont &font);

// The bin under `x` in an area drawn as DrawHistogram draws it, or the far
// densities' bar there (lot::Bins::FarBelow, FarAbove).
std::optional<std::size_t> BinAt(const QRectF &area, const HistogramPicture &picture,
                                 const QFont &font, qreal x);

// A bin's range in the user's separators, "180.0 to 180.5 g/dm3", or the far
// densities' farthest.
QString BinRange(const lot::Bins &bins, std::size_t slot);
// Every bin with its count, for assistive technology and the report.
QString HistogramDescription(const HistogramPicture &picture);

// The histogram of a lot: hovering shows a bar's range and count, a click (or
// Enter on the bar chosen with the arrow keys) asks to filter the table to it,
// and a second click on the same bar, or Esc, clears that filter.
class HistogramView : public QWidget
{
    Q_OBJECT

public:
    explicit HistogramView(QWidget *parent = nullptr);

    void setPicture(const HistogramPicture &picture);
    const HistogramPicture &picture() const { return m_picture; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // Empty: show every row again.
    void binChosen(std::optional<std::size_t> bin);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void choose(std::optional<std::size_t> bin);
    void describe();

    HistogramPicture m_picture;
    // The bar the arrow keys stand on.
    std::optional<std::size_t> m_cursor;
};

} // namespace varlo::lotview
