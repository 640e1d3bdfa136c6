#pragma once

// moc cannot parse the standard library headers these bring.
#ifndef Q_MOC_RUN
#include "lot/group_statistics.h"
#include "lotview/LotReading.h"
#include "lotview/RunChart.h"
#endif

#include <QStringList>

#include <vector>

namespace varlo::lotview
{

class GroupView;
class ReportPages;

// The lot by group and over its run, as the report carries them: the group
// table and a box per group as the window shows them, and the run chart with
// its lines of the summary.
struct ReportGroups {
    // The columns grouped by, "machine and spindle"; empty when none was chosen.
    QString grouping;
    QString verdict; // which groups differ, in words
    QStringList header;
    std::vector<QStringList> rows;         // the table's cells, the differing groups first
    std::vector<lot::GroupFigures> groups; // in the same order, for their boxes
    std::size_t total = 0;                 // groups in all, listed or not
    Band band;
    RunPicture run;
    QStringList runLines; // as varlo-density --summary gives them
};

// How many groups the report lists at most, the differing ones first (a
// grouping by a package number would otherwise take thousands of pages);
// varlo-density --groups writes them all.
inline constexpr std::size_t ReportGroupRows = 2000;

// What the window's Groups and run shows now, for the report.
ReportGroups ReportGroupsOf(const GroupView &groups, RunChart &run, const Band &band);

// The groups' section (the table on as many pages as it takes, then the boxes,
// a page's worth at a time, each part with its axis) and the run's.
void DrawGroupsAndRun(ReportPages &pages, const ReportGroups &content);

} // namespace varlo::lotview
