/*
 * Copies the grouping and the run from the window into a plain ReportGroups, then draws that onto
 * report pages. ReportGroupsOf does the copying and needs the view and the chart; DrawGroupsAndRun
 * needs only the copy and the pages. Table cells and group figures are parallel lists, so one row
 * index serves both. Drawing moves down the page through the shared y of ReportPages, and whatever
 * must stay together asks for its room before it is drawn.
 */
#include "lotview/ReportGroups.h"

#include "lotview/BoxChart.h"
#include "lotview/GroupModel.h"
#include "lotview/GroupView.h"
#include "lotview/ReportPages.h"

#include <QPainter>

#include <algorithm>

namespace varlo::lotview
{

namespace
{

// The group table: columns as wide as their widest cell, narrowed in
// proportion when they do not fit the page.
void DrawGroupTable(ReportPages &pages, const ReportGroups &content)
{
    // The same two fonts measure the columns here and print the rows below; were they to differ, a
    // width that fits would no longer be certain to.
    const QFont small = PageFont(7);
    const QFont bold = PageFont(7, true);
    const std::size_t columns = std::size_t(content.header.size());
    std::vector<qreal> widths(columns, 0.0);
    // Widens each column to its widest cell so far. Cells beyond the heading's columns are
    // ignored.
    const auto need = [&](const QStringList &cells, const QFont &font) {
        const QFontMetricsF metrics(font);
        for (std::size_t i = 0; i < columns && i < std::size_t(cells.size()); ++i)
            widths[i] = std::max(widths[i], metrics.horizontalAdvance(cells[qsizetype(i)]) +
                                                2 * ReportPages::CellPadding);
    };
    need(content.header, bold);
    // A differing group is printed in bold, which runs wider, so it is measured in bold.
    for (std::size_t row = 0; row < content.rows.size(); ++row)
        need(content.rows[row], content.groups[row].differs() ? bold : small);
    qreal total = 0.0;
    for (const qreal width : widths)
        total += width;
    // Every column shrinks by the same factor: 600 points of columns on a page 480 wide are each
    // multiplied by 0.8. Cells that no longer fit on one line are wrapped by the table. The total
    // stays as summed, so the factor is the same throughout the loop.
    if (total > pages.width()) {
        for (qreal &width : widths)
            width *= pages.width() / total;
    }

    pages.table(
        content.header, widths, content.rows.size(),
        [&](std::size_t row) { return content.rows[row]; },
        [&](std::size_t row) { return content.groups[row].differs() ? bold : small; });
}

// A box per group, as many rows as the page holds, then on to the next page
// with the axis repeated.
void DrawGroupBoxes(ReportPages &pages, const ReportGroups &content)
{
    constexpr qreal RowHeight = 12;
    constexpr qreal AxisHeight = 16;
    constexpr qreal NameWidth = 110;
    const QFont font = PageFont(7);
    // Taken from all the groups and not from each page's share, so that boxes on different pages
    // can be compared by position.
    const BoxAxis axis = BoxAxisOf(content.groups, content.band);
    const std::span<const lot::GroupFigures> groups = content.groups;
    pages.text(QStringLiteral("A box per group, in the table's order: the quartiles, the median "
                              "(thick line), whiskers to the last density within 1.5 "
                              "interquartile ranges, the densities beyond as dots; shaded, the "
                              "band. Marked ▲ or ▼: the groups that differ."),
               PageFont(8), 4);
    std::size_t first = 0;
    while (first < groups.size()) {
        // Starts a part only where up to five rows and their axis fit, 5 * 12 + 16 = 76 points, so
        // that no page ends in a box or two cut off from the rest.
        pages.need(RowHeight * double(std::min<std::size_t>(groups.size() - first, 5)) +
                   AxisHeight);
        // Whole rows that fit above the axis: with 700 points of page and y at 100, (700 - 100 -
        // 16) / 12 is 48.7, so 48 rows. At least one is taken, which keeps the loop moving on
        // however small the page.
        const std::size_t room =
            std::size_t(std::max(1.0, (pages.height() - pages.y() - AxisHeight) / RowHeight));
        const std::size_t count = std::min(room, groups.size() - first);
        const QRectF area(0, pages.y(), pages.width(), RowHeight * double(count));
        DrawBoxRows(pages.painter(), area, NameWidth, groups.subspan(first, count), axis,
                    content.band, PaperPalette(), font);
        DrawBoxAxis(pages.painter(), area, NameWidth, area.bottom(), axis, PaperPalette(), font);
        // The axis is drawn below the area, so its height is added before the next part or the
        // text that follows.
        pages.y() = area.bottom() + AxisHeight;
        first += count;
    }
    pages.y() += 8;
}

void DrawRunSection(ReportPages &pages, const ReportGroups &content)
{
    constexpr qreal ChartHeight = 230;
    pages.text(QStringLiteral("Over the run"), PageFont(11, true), 4);
    // A run without densities has no chart, and its space is not reserved.
    if (content.run.tenths.empty()) {
        pages.text(QStringLiteral("No densities, no run."), PageFont(9), 10);
        return;
    }
    pages.text(QStringLiteral("The densities in %1 with the individuals chart's control limits "
                              "(dashed), the mean, the points beyond the limits as crosses and "
                              "runs of 8 or more on one side of the mean as bars beneath them.")
                   .arg(content.run.order),
               PageFont(8), 4);
    for (const QString &line : content.runLines)
        pages.text(line, PageFont(8), 1);
    pages.y() += 4;
    // The chart cannot be split, so it moves to a new page as a whole. This comes after the
    // summary lines, whose number varies.
    pages.need(ChartHeight);
    DrawRun(pages.painter(), QRectF(0, pages.y(), pages.width(), ChartHeight), content.run,
            content.band, PaperPalette(), PageFont(8));
    pages.y() += ChartHeight + 12;
}

} // namespace

// Must be called where the widgets live. The chart is not const because asking for its picture
// works the run out there and then if that is still to be done, so the report never carries a
// half-finished run.
ReportGroups ReportGroupsOf(const GroupView &view, RunChart &run, const Band &band)
{
    ReportGroups content;
    content.band = band;
    content.grouping = view.grouping().join(QStringLiteral(" and "));
    content.run = run.picture();
    content.runLines = run.description().split(u'\n', Qt::SkipEmptyParts);
    // Without a grouping the run alone is filled in; DrawGroupsAndRun tells the two cases apart by
    // the empty grouping text.
    if (content.grouping.isEmpty())
        return content;
    content.verdict = view.verdict();
    const GroupModel &model = *view.model();
    for (int column = 0; column < model.columnCount(); ++column)
        content.header << model.headerData(column, Qt::Horizontal).toString();
    // The count before the cut, from which the drawing tells whether to say that the list is
    // shortened.
    content.total = std::size_t(model.rowCount());
    // With 5,000 groups this is 2,000; with 12 it is 12.
    const int listed = int(std::min(content.total, ReportGroupRows));
    for (int row = 0; row < listed; ++row) {
        QStringList cells;
        for (int column = 0; column < model.columnCount(); ++column)
            cells << model.data(model.index(row, column)).toString();
        content.rows.push_back(std::move(cells));
    }
    // The same first rows as the cells above, which relies on the model's row i being its group i.
    // The table picks its bold rows and the boxes their figures by this match.
    content.groups.assign(model.groups().begin(), model.groups().begin() + listed);
    return content;
}

void DrawGroupsAndRun(ReportPages &pages, const ReportGroups &content)
{
    pages.text(QStringLiteral("By group"), PageFont(11, true), 4);
    if (content.grouping.isEmpty()) {
        pages.text(QStringLiteral("Grouping: none. Choose columns under Groups and run (or give "
                                  "--group-by) for the lot by group."),
                   PageFont(9), 10);
    } else {
        pages.text(QStringLiteral("Grouping: by %1.").arg(content.grouping), PageFont(9), 2);
        pages.text(content.verdict, PageFont(9), 2);
        pages.text(QStringLiteral("Each group's densities against all the other packages: "
                                  "Mann-Whitney rank test, p-values corrected for the number of "
                                  "groups by Holm's method; a group differs below 0.01. The "
                                  "groups that differ come first."),
                   PageFont(8), 6);
        // Said only when rows were cut off; with all groups listed the two counts are equal.
        if (content.rows.size() < content.total) {
            pages.text(QStringLiteral("Listed: the first %L1 of %L2 groups; varlo-density "
                                      "--group-by with --groups FILE writes them all.")
                           .arg(content.rows.size())
                           .arg(content.total),
                       PageFont(8, true), 6);
        }
        DrawGroupTable(pages, content);
        DrawGroupBoxes(pages, content);
    }
    DrawRunSection(pages, content);
}

} // namespace varlo::lotview
