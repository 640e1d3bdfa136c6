#pragma once

#ifndef Q_MOC_RUN
#include "lot/summary.h"
#include "lotview/HistogramView.h"
#endif

#include <QDateTime>
#include <QStringList>

#include <optional>
#include <vector>

class QPainter;
class QPagedPaintDevice;

namespace varlo::lotview
{

// What the lot report holds: a page with the lot, its band, the histogram and
// the summary, then every row out of the band, worst first, every row
// without a density with its reason, and every row left out of the
// statistics with the user's reason, on as many pages as they take.
struct ReportContent {
    struct Row {
        std::uint64_t number = 0;
        QStringList cells;
        QString density;
        QString status;
    };

    QString fileName;
    QByteArray sha256;
    QDateTime date;
    // The band the rows were checked against; empty without one.
    std::optional<lot::DensityRange> band;
    QString bandText; // in words, with the name it is kept under
    // Why the reading stopped before the end of the file, empty when it did
    // not: the report then covers only the rows before that.
    QString stoppedBy;
    HistogramPicture histogram;
    QStringList summary; // the summary's lines
    QStringList columns;
    std::vector<Row> outOfBand; // worst first, at most ReportRows
    std::uint64_t outOfBandTotal = 0;
    std::vector<Row> withoutDensity; // in file order, at most ReportRows
    std::uint64_t withoutDensityTotal = 0;
    // Left out of the statistics by the user, each with the reason; in file
    // order, at most ReportRows.
    std::vector<Row> excluded;
    std::uint64_t excludedTotal = 0;
};

// How many rows each of the report's lists shows at most; beyond that, the
// report says how many more there are and the CSV export has them all.
inline constexpr std::size_t ReportRows = 2000;

// Draws the report on A4 pages of `device`, whose painter `painter` is,
// starting new pages as the rows need them.
void DrawReport(QPainter &painter, QPagedPaintDevice &device, const ReportContent &content);
// Writes the report as an A4 PDF into `path`, through a temporary file that
// replaces it only once complete (WriteTarget); an error message, or empty.
QString WriteReportPdf(const QString &path, const ReportContent &content);
// The histogram alone as a PNG or, by the file's suffix, an SVG picture, with
// the lot's name, the band and the figures it shows; likewise written whole
// or not at all.
QString WriteHistogramPicture(const QString &path, const HistogramPicture &picture,
                              const QString &caption);

} // namespace varlo::lotview
