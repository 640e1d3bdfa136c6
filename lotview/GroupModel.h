#pragma once

#include "lot/group_statistics.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <span>
#include <vector>

namespace varlo::lotview
{

// The lot's groups as a table, with the figures varlo-density --group-by
// gives: the groups that differ from the rest of the lot first, lowest
// p-value first, said "higher" or "lower" in words beside a mark (never by
// colour alone), then the others in the order they appear in the file.
// Sorting by a column sorts by its number, not its text.
class GroupModel : public QAbstractTableModel
{
public:
    // The value of a cell to sort by: a number, or the text of a key cell.
    static constexpr int SortRole = Qt::UserRole;

    using QAbstractTableModel::QAbstractTableModel;

    void setGroups(std::vector<lot::GroupFigures> groups, QStringList keyNames, bool withBand);
    const lot::GroupFigures &group(int row) const { return m_groups[std::size_t(row)]; }
    std::span<const lot::GroupFigures> groups() const { return m_groups; }
    // How many groups differ from the rest of the lot.
    int differing() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    enum class Figure {
        Packages,
        Mean,
        Deviation,
        Variation,
        Minimum,
        Maximum,
        Below,
        Above,
        P,
        Differs
    };

    Figure figureAt(int column) const;
    QString text(const lot::GroupFigures &group, Figure figure) const;
    QVariant sortValue(const lot::GroupFigures &group, Figure figure) const;

    std::vector<lot::GroupFigures> m_groups;
    QStringList m_keyNames;
    bool m_withBand = false;
};

// What a group's differs cell says: "▲ higher", "▼ lower", "no" or "not
// tested", and the same in words for a screen reader.
QString DiffersText(const lot::GroupFigures &group);
QString DiffersDescription(const lot::GroupFigures &group);

} // namespace varlo::lotview
