#pragma once

#include "lotview/LotModel.h"
#include "lotview/LotReading.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class QScrollArea;
class QLabel;
class QTableView;

namespace varlo::lotview
{

class BoxChart;
class GroupModel;
class LotTable;

// The lot by group: a "Group by" choice of one of the file's columns, or two
// together (a machine and a spindle), and the table of the groups with their
// figures and the rank test of each against the rest of the lot, the groups
// that differ first, as varlo-density --group-by gives them, and beside it
// a box per group. A line above
// the table says in words which groups differ.
class GroupView : public QWidget
{
public:
    explicit GroupView(QWidget *parent = nullptr);

    void setLot(std::shared_ptr<const LotTable> lot, const Band &band);
    void setBand(const Band &band);
    // Groups by the columns named; an empty second name groups by one.
    // Returns false when the lot has no such column.
    bool groupBy(const QString &first, const QString &second = {});
    GroupModel *model() const { return m_model; }
    BoxChart *boxChart() const { return m_boxes; }
    // Called with the group whose row is clicked or entered, to show its
    // packages; with none when the grouping changes.
    using GroupChosen = std::function<void(std::optional<LotModel::GroupFilter>)>;
    void onGroupChosen(GroupChosen chosen) { m_chosen = std::move(chosen); }
    // As a click on the table's row `row`.
    void chooseGroup(int row);
    QString verdict() const;
    // The columns grouped by; empty without a grouping.
    const QStringList &grouping() const { return m_names; }

private:
    void columnsChosen();
    void regroup();

    std::shared_ptr<const LotTable> m_lot;
    Band m_band;
    std::vector<std::size_t> m_columns; // the file's, of the groups shown
    QStringList m_names;                // their names
    GroupChosen m_chosen;
    GroupModel *m_model;
    QComboBox *m_first;
    QComboBox *m_second;
    QLabel *m_verdict;
    QTableView *m_table;
    BoxChart *m_boxes;
};

} // namespace varlo::lotview
