/*
 * Presents the groups' figures as table cells: first the key columns, then the statistics.
 * setGroups sorts the groups once and replaces the whole content; data and headerData then turn a
 * column into a Figure through figureAt and pick the text, sort value or heading for it. The
 * columns for counts below and above exist only with a band, so columnCount and figureAt have to
 * agree on that. Callers may rely on the differing groups being the first differing() rows.
 */
#include "lotview/GroupModel.h"

#include "lot/statistics_text.h"
#include "lotview/LotReading.h"
#include "regional/FieldSeparators.h"

#include <QFont>
#include <QLocale>

#include <algorithm>

namespace varlo::lotview
{

namespace
{

} // namespace

// `test` is read only after differs() holds. The sign of z gives the direction, and a group
// without a p-value counts as not tested.
QString DiffersText(const lot::GroupFigures &group)
{
    if (group.differs())
        return group.test->z > 0 ? QStringLiteral("▲ higher") : QStringLiteral("▼ lower");
    return group.pValue ? QStringLiteral("no") : QStringLiteral("not tested");
}

QString DiffersDescription(const lot::GroupFigures &group)
{
    if (group.differs()) {
        return group.test->z > 0 ? QStringLiteral("differs: higher than the rest of the lot")
                                 : QStringLiteral("differs: lower than the rest of the lot");
    }
    return group.pValue ? QStringLiteral("does not differ from the rest of the lot")
                        : QStringLiteral("not tested: fewer than two densities");
}

void GroupModel::setGroups(std::vector<lot::GroupFigures> groups, QStringList keyNames,
                           bool withBand)
{
    // The reset makes views and proxies drop their indexes, as rows, columns and headings may all
    // change at once.
    beginResetModel();
    // The groups that differ first, the strongest first; the rest as they
    // come in the file.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const lot::GroupFigures &a, const lot::GroupFigures &b) {
                         if (a.differs() != b.differs())
                             return a.differs();
                         // Both groups differ or neither does at this point, so checking `a` is
                         // enough before both p-values are read. Two that do not differ compare as
                         // equal, and the stable sort keeps their order. Groups with p 0.03, no
                         // difference and p 0.001 come out as 0.001, 0.03, no difference.
                         return a.differs() && *a.pValue < *b.pValue;
                     });
    m_groups = std::move(groups);
    m_keyNames = std::move(keyNames);
    m_withBand = withBand;
    endResetModel();
}

int GroupModel::differing() const
{
    return int(std::count_if(m_groups.begin(), m_groups.end(),
                             [](const lot::GroupFigures &group) { return group.differs(); }));
}

int GroupModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_groups.size());
}

int GroupModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    // Ten is the number of Figure values, and eight is that without Below and Above. Two key
    // columns with a band make 12 columns.
    return int(m_keyNames.size()) + (m_withBand ? 10 : 8);
}

// Expects a column past the key columns. The order of the Figure values is the order of the
// columns, so a new value has to be matched in columnCount and in the skip below. With one key and
// no band, column 7 gives 6, which becomes 8, the P column.
GroupModel::Figure GroupModel::figureAt(int column) const
{
    int figure = column - int(m_keyNames.size());
    // Without a band the counts below and above it are left out.
    if (!m_withBand && figure >= int(Figure::Below))
        figure += 2;
    return Figure(figure);
}

QString GroupModel::text(const lot::GroupFigures &group, Figure figure) const
{
    const lot::TenthsMoments &densities = group.densities;
    // A figure that the group has too few densities for is left blank: the mean and the extremes
    // need one, the deviation and the variation need two.
    const bool any = densities.count() > 0;
    const bool spread = densities.count() > 1;
    switch (figure) {
    case Figure::Packages:
        return QLocale().toString(qulonglong(densities.count()));
    case Figure::Mean:
        return any ? DensityText(densities.mean()) : QString();
    case Figure::Deviation:
        return spread ? DensityText(densities.standardDeviation()) : QString();
    case Figure::Variation: {
        const std::optional<double> cv = group.coefficientOfVariation();
        return spread && cv ? DensityText(*cv) : QString();
    }
    case Figure::Minimum:
        // The extremes are held in tenths and converted for display; sortValue leaves them in
        // tenths, since scaling does not change their order.
        return any ? DensityText(lot::FromTenths(double(group.minimum))) : QString();
    case Figure::Maximum:
        return any ? DensityText(lot::FromTenths(double(group.maximum))) : QString();
    case Figure::Below:
        return QLocale().toString(qulonglong(group.below));
    case Figure::Above:
        return QLocale().toString(qulonglong(group.above));
    case Figure::P:
        return group.pValue
                   ? QString::fromStdString(lot::PValueText(*group.pValue, CurrentSeparators()))
                   : QString();
    case Figure::Differs:
        return DiffersText(group);
    }
    return {};
}

// Gives plain numbers, so that 10 sorts after 9, which it would not do as text.
QVariant GroupModel::sortValue(const lot::GroupFigures &group, Figure figure) const
{
    const lot::TenthsMoments &densities = group.densities;
    switch (figure) {
    case Figure::Packages:
        return double(densities.count());
    case Figure::Mean:
        return densities.mean();
    case Figure::Deviation:
        return densities.standardDeviation();
    case Figure::Variation:
        return group.coefficientOfVariation().value_or(0.0);
    case Figure::Minimum:
        return double(group.minimum);
    case Figure::Maximum:
        return double(group.maximum);
    case Figure::Below:
        return double(group.below);
    case Figure::Above:
        return double(group.above);
    case Figure::P:
    case Figure::Differs:
        // Untested groups after every tested one.
        return group.pValue.value_or(2.0);
    }
    return {};
}

QVariant GroupModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const lot::GroupFigures &group = m_groups[std::size_t(index.row())];
    const int keys = int(m_keyNames.size());
    if (index.column() < keys) {
        // Each group's key needs at least as many cells as there are key names, in the same order.
        const QString key = QString::fromStdString(group.key[std::size_t(index.column())]);
        if (role == Qt::DisplayRole || role == SortRole)
            return key;
        if (role == Qt::AccessibleTextRole)
            return key.isEmpty() ? QStringLiteral("empty") : key;
        return {};
    }
    const Figure figure = figureAt(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return text(group, figure);
    case SortRole:
        return sortValue(group, figure);
    case Qt::AccessibleTextRole:
        // A screen reader gets a phrase in place of the arrow; the other figures read as they are
        // shown.
        return figure == Figure::Differs ? DiffersDescription(group) : text(group, figure);
    case Qt::TextAlignmentRole:
        return figure == Figure::Differs ? int(Qt::AlignLeft | Qt::AlignVCenter)
                                         : int(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::FontRole:
        // Bold marks the figures of a differing group; its key cells have returned before this
        // point.
        if (group.differs()) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    default:
        return {};
    }
}

QVariant GroupModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headings and the other roles are left to the base class.
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (section < int(m_keyNames.size()))
        return m_keyNames[section];
    switch (figureAt(section)) {
    case Figure::Packages:
        return QStringLiteral("packages");
    case Figure::Mean:
        return QStringLiteral("mean");
    case Figure::Deviation:
        return QStringLiteral("SD");
    case Figure::Variation:
        return QStringLiteral("CV %");
    case Figure::Minimum:
        return QStringLiteral("minimum");
    case Figure::Maximum:
        return QStringLiteral("maximum");
    case Figure::Below:
        return QStringLiteral("below");
    case Figure::Above:
        return QStringLiteral("above");
    case Figure::P:
        return QStringLiteral("p (Holm)");
    case Figure::Differs:
        return QStringLiteral("differs");
    }
    return {};
}

} // namespace varlo::lotview
