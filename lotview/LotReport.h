#pragma once

#include "lotview/HistogramView.h"

#include <QDateTime>
#include <QStringList>

#include <vector>

class QPainter;
class QPagedPaintDevice;

namespace varlo::lotview
{

// What the one-page lot report holds.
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
    QString band; // in words
    HistogramPicture histogram;
    QStringList summary; // the command's summary lines
    QStringList columns;
    std::vector<Row> outOfBand; // the first rows out of band
    std::uint64_t outOfBandTotal = 0;
};

// How many out-of-band rows the page lists.
inline constexpr std::size_t ReportRows = 20;

// Draws the report on one A4 page of `device`, whose painter `painter` is.
void DrawReport(QPainter &painter, const QPagedPaintDevice &device, const ReportContent &content);
// Writes the report as a one-page A4 PDF; an error message, or empty.
QString WriteReportPdf(const QString &path, const ReportContent &content);
// The histogram alone as a PNG or, by the file's suffix, an SVG picture.
QString WriteHistogramPicture(const QString &path, const HistogramPicture &picture);

} // namespace varlo::lotview
