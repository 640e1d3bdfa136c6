#pragma once

// moc cannot parse the standard library headers these bring.
#ifndef Q_MOC_RUN
#include "lotview/LotTable.h"
#endif

#include <QAbstractTableModel>
#include <QModelIndexList>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace varlo::lotview
{

struct SortKey;

// The rows of one lot as a table: the file's own columns, then the density and
// the status. Rows can be sorted by any column, each sort keeping the order of
// the one before among equal rows, and narrowed to the problems or to a range
// of densities; the file's row number stays each row's heading.
class LotModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // What a row's status cell shows besides colour: nothing for an ok row.
    static constexpr QChar AboveMark = QChar(0x25B2);     // ▲
    static constexpr QChar BelowMark = QChar(0x25BC);     // ▼
    static constexpr QChar NoDensityMark = QChar(0x25A0); // ■
    static constexpr QChar ExcludedMark = QChar(0x2298);  // ⊘

    explicit LotModel(QObject *parent = nullptr);

    // The rows in file order, made ahead by the thread that read the lot:
    // writing a million of them would hold the window a while.
    using RowOrder = std::vector<std::uint32_t>;
    static RowOrder FileOrder(std::size_t rows);
    // `fileOrder` is FileOrder(lot's rows), or empty to have it made here.
    void setLot(std::shared_ptr<const LotTable> lot, RowOrder fileOrder = {});
    const std::shared_ptr<const LotTable> &lot() const { return m_lot; }
    void setBand(const Band &band);
    const Band &band() const { return m_band; }
    void setProblemsOnly(bool on);
    bool problemsOnly() const { return m_problemsOnly; }
    // Narrows the rows to shown densities from `low` up to, not including,
    // `high`, both in tenths of g/dm3 as the histogram's bins count them;
    // empty shows every row again.
    void setDensityFilter(std::optional<std::pair<double, double>> range);
    const std::optional<std::pair<double, double>> &densityFilter() const { return m_densities; }
    // Narrows the rows to one group: those whose cells in `columns` are `key`.
    struct GroupFilter {
        std::vector<std::size_t> columns;
        std::vector<std::string> key;
        friend bool operator==(const GroupFilter &, const GroupFilter &) = default;
    };
    void setGroupFilter(std::optional<GroupFilter> group);
    const std::optional<GroupFilter> &groupFilter() const { return m_group; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // Sorts by `column`, rows equal in it in the order of the sorts before;
    // column -1 puts the rows back in the file's order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    // The columns sorted by, the last sort first; empty in the file's order.
    struct SortColumn {
        int column = -1;
        Qt::SortOrder order = Qt::AscendingOrder;
    };
    const std::vector<SortColumn> &sortColumns() const { return m_sortColumns; }

    // The lot's row behind a table row (0 for the first row of the file).
    std::size_t lotRow(int row) const { return m_order[std::size_t(row)]; }
    int densityColumn() const;
    int statusColumn() const;
    // The command's status of a row, excluded or not.
    lot::RowStatus status(std::size_t lotRow) const;
    bool excluded(std::size_t lotRow) const { return m_lot->exclusions->contains(lotRow); }
    // A status as the status cell reads it, without its mark: "excluded:"
    // and the reason for a row left out of the statistics.
    QString statusText(std::size_t lotRow) const;
    // The rows excluded or included again: their cells and, with problems
    // only shown, which rows are shown.
    void exclusionsChanged();
    // The rows of `indexes` as CSV with a header, in table order, for the
    // clipboard.
    QString rowsAsCsv(const QModelIndexList &indexes) const;
    // The table rows `rows` likewise, in that order, in pieces through `out`;
    // false as soon as `out` refuses one.
    bool writeCsv(std::span<const int> rows,
                  const std::function<bool(std::string_view)> &out) const;

private:
    bool accepts(std::size_t lotRow) const;
    void rebuild();
    // `lastOnly`: the rows are sorted by all but the last sort already.
    void order(bool lastOnly = false);
    SortKey keyOf(const SortColumn &sorted) const;

    std::shared_ptr<const LotTable> m_lot;
    Band m_band;
    bool m_problemsOnly = false;
    std::optional<std::pair<double, double>> m_densities;
    std::optional<GroupFilter> m_group;
    std::vector<SortColumn> m_sortColumns;
    // Whether the rows are in the order the sorts give: not once a change of
    // band or of the rows excluded left them where they were.
    bool m_orderFollowsSorts = true;
    RowOrder m_order;
};

} // namespace varlo::lotview
