#include "lotview/LotModel.h"

#include "lot/csv_text.h"
#include "lot/csv_writer.h"
#include "lot/histogram_bins.h"
#include "regional/FieldSeparators.h"

#include <QApplication>
#include <QBrush>
#include <QColor>
#include <QPalette>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>

namespace varlo::lotview
{

namespace
{

using lot::RowStatus;

QString Utf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// A cell as a number when it is one in either decimal form, for sorting.
std::optional<double> CellNumber(std::string_view text)
{
    text = lot::Trimmed(text);
    if (text.empty() || text.size() > 40)
        return std::nullopt;
    char buffer[41];
    std::ranges::replace_copy(text, buffer, ',', '.');
    double value = 0.0;
    const auto [end, error] = std::from_chars(buffer, buffer + text.size(), value);
    if (error != std::errc() || end != buffer + text.size())
        return std::nullopt;
    return value;
}

// A tint of the base colour, so the text colour of the same palette stays
// readable on it in light and dark schemes alike.
QColor Tinted(const QColor &base, const QColor &tint)
{
    const qreal share = base.lightnessF() < 0.5 ? 0.35 : 0.22;
    return QColor::fromRgbF(float(base.redF() + (tint.redF() - base.redF()) * share),
                            float(base.greenF() + (tint.greenF() - base.greenF()) * share),
                            float(base.blueF() + (tint.blueF() - base.blueF()) * share));
}

} // namespace

LotModel::LotModel(QObject *parent) : QAbstractTableModel(parent)
{
}

LotModel::RowOrder LotModel::FileOrder(std::size_t rows)
{
    RowOrder order(rows);
    std::iota(order.begin(), order.end(), std::uint32_t(0));
    return order;
}

void LotModel::setLot(std::shared_ptr<const LotTable> lot, RowOrder fileOrder)
{
    beginResetModel();
    m_lot = std::move(lot);
    m_densities.reset();
    m_group.reset();
    m_sortColumn = -1;
    m_order.clear();
    if (m_lot && m_problemsOnly) {
        for (std::size_t i = 0; i < m_lot->rowCount(); ++i) {
            if (accepts(i))
                m_order.push_back(std::uint32_t(i));
        }
    } else if (m_lot) {
        m_order = fileOrder.size() == m_lot->rowCount() ? std::move(fileOrder)
                                                        : FileOrder(m_lot->rowCount());
    }
    endResetModel();
}

void LotModel::setBand(const Band &band)
{
    if (band == m_band)
        return;
    m_band = band;
    if (m_problemsOnly) {
        rebuild();
    } else if (!m_order.empty()) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    }
}

void LotModel::setProblemsOnly(bool on)
{
    if (on == m_problemsOnly)
        return;
    m_problemsOnly = on;
    rebuild();
}

void LotModel::setDensityFilter(std::optional<std::pair<double, double>> range)
{
    if (range == m_densities)
        return;
    m_densities = range;
    rebuild();
}

void LotModel::setGroupFilter(std::optional<GroupFilter> group)
{
    if (group == m_group)
        return;
    m_group = std::move(group);
    rebuild();
}

bool LotModel::accepts(std::size_t lotRow) const
{
    if (m_group) {
        for (std::size_t i = 0; i < m_group->columns.size(); ++i) {
            if (m_lot->cell(lotRow, m_group->columns[i]) != m_group->key[i])
                return false;
        }
    }
    const LotTable::Row &row = m_lot->row(lotRow);
    if (m_problemsOnly && status(lotRow) == RowStatus::Ok)
        return false;
    if (m_densities) {
        if (row.kind != RowKind::Ok)
            return false;
        const double tenths = lot::Tenths(row.shown);
        if (tenths < m_densities->first || tenths >= m_densities->second)
            return false;
    }
    return true;
}

void LotModel::rebuild()
{
    beginResetModel();
    m_order.clear();
    if (m_lot) {
        for (std::size_t i = 0; i < m_lot->rowCount(); ++i) {
            if (accepts(i))
                m_order.push_back(std::uint32_t(i));
        }
        order();
    }
    endResetModel();
}

int LotModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_order.size());
}

int LotModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_lot ? 0 : int(m_lot->columnCount()) + 2;
}

int LotModel::densityColumn() const
{
    return m_lot ? int(m_lot->columnCount()) : -1;
}

int LotModel::statusColumn() const
{
    return m_lot ? int(m_lot->columnCount()) + 1 : -1;
}

RowStatus LotModel::status(std::size_t lotRow) const
{
    const LotTable::Row &row = m_lot->row(lotRow);
    return StatusIn(row.kind, row.shown, m_band);
}

QString LotModel::statusText(std::size_t lotRow) const
{
    const RowStatus rowStatus = status(lotRow);
    switch (rowStatus) {
    case RowStatus::Ok:
        return QStringLiteral("ok");
    case RowStatus::OutOfRange:
        return AboveBand(m_lot->row(lotRow).shown, m_band)
                   ? QStringLiteral("out of range, above the band")
                   : QStringLiteral("out of range, below the band");
    default:
        return Utf8(m_lot->reason(lotRow));
    }
}

QVariant LotModel::data(const QModelIndex &index, int role) const
{
    if (!m_lot || !index.isValid() || index.row() >= rowCount())
        return {};
    const std::size_t lotRow = m_order[std::size_t(index.row())];
    const LotTable::Row &row = m_lot->row(lotRow);
    const int column = index.column();
    const RowStatus rowStatus = status(lotRow);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
    case Qt::ToolTipRole:
        if (column < densityColumn())
            return Utf8(m_lot->cell(lotRow, std::size_t(column)));
        if (column == densityColumn()) {
            if (row.kind != RowKind::Ok)
                return QString();
            return DensityText(row.shown);
        }
        if (role == Qt::DisplayRole && rowStatus != RowStatus::Ok) {
            const QChar mark = rowStatus != RowStatus::OutOfRange ? NoDensityMark
                               : AboveBand(row.shown, m_band)     ? AboveMark
                                                                  : BelowMark;
            return mark + QLatin1Char(' ') + statusText(lotRow);
        }
        return statusText(lotRow);
    case Qt::TextAlignmentRole:
        if (column == densityColumn())
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::BackgroundRole:
    case Qt::ForegroundRole: {
        if (rowStatus == RowStatus::Ok)
            return {};
        const QPalette palette = QApplication::palette();
        if (role == Qt::ForegroundRole)
            return QBrush(palette.color(QPalette::Text));
        const QColor tint = rowStatus == RowStatus::OutOfRange ? QColor(0xE0, 0x8A, 0x00)
                                                               : QColor(0xD0, 0x20, 0x20);
        return QBrush(Tinted(palette.color(QPalette::Base), tint));
    }
    default:
        return {};
    }
}

QVariant LotModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (!m_lot)
        return {};
    if (orientation == Qt::Vertical) {
        if (section < 0 || section >= rowCount())
            return {};
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return QString::number(LotTable::number(m_order[std::size_t(section)]));
        if (role == Qt::ToolTipRole)
            return QStringLiteral("Row %1 of the file")
                .arg(LotTable::number(m_order[std::size_t(section)]));
        return {};
    }
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        if (section < densityColumn())
            return m_lot->columnNames()[std::size_t(section)];
        if (section == densityColumn())
            return QStringLiteral("density (g/dm3)");
        if (section == statusColumn())
            return QStringLiteral("status");
    }
    if (role == Qt::ToolTipRole && section < densityColumn() &&
        m_lot->isInput(std::size_t(section)))
        return QStringLiteral("A value the density is computed from");
    return {};
}

void LotModel::sort(int column, Qt::SortOrder order)
{
    if (!m_lot)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<std::uint32_t> rowsBefore;
    for (const QModelIndex &index : before)
        rowsBefore.push_back(m_order[std::size_t(index.row())]);
    m_sortColumn = column;
    m_sortOrder = order;
    this->order();
    if (!before.isEmpty()) {
        std::vector<int> position(m_lot->rowCount(), -1);
        for (std::size_t i = 0; i < m_order.size(); ++i)
            position[m_order[i]] = int(i);
        QModelIndexList after;
        for (qsizetype i = 0; i < before.size(); ++i)
            after.append(index(position[rowsBefore[std::size_t(i)]], before[i].column()));
        changePersistentIndexList(before, after);
    }
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// Sorts the rows shown; equal keys keep file order, so a sort is repeatable
// and the first of equal rows is the one the file has first.
void LotModel::order()
{
    std::ranges::sort(m_order);
    if (m_sortColumn < 0 || m_sortColumn >= columnCount())
        return;
    const bool descending = m_sortOrder == Qt::DescendingOrder;
    const auto sortBy = [&](const auto &key) {
        std::ranges::stable_sort(m_order, [&](std::uint32_t a, std::uint32_t b) {
            return descending ? key(b, a) : key(a, b);
        });
    };
    if (m_sortColumn == statusColumn()) {
        // By kind of status (ok, below, above, no result, overflow, invalid),
        // then by what an invalid row's status says.
        std::vector<std::uint8_t> ranks(m_lot->rowCount());
        for (const std::uint32_t row : m_order) {
            const RowStatus rowStatus = status(row);
            std::uint8_t rank = 0;
            if (rowStatus == RowStatus::OutOfRange)
                rank = AboveBand(m_lot->row(row).shown, m_band) ? 2 : 1;
            else if (rowStatus != RowStatus::Ok)
                rank = std::uint8_t(3 + int(m_lot->row(row).kind));
            ranks[row] = rank;
        }
        sortBy([&](std::uint32_t a, std::uint32_t b) {
            if (ranks[a] != ranks[b])
                return ranks[a] < ranks[b];
            return ranks[a] >= 3 && m_lot->reason(a) < m_lot->reason(b);
        });
        return;
    }
    // Rows without a number go last whichever way.
    const auto numeric = [&](const std::vector<double> &keys) {
        std::ranges::stable_sort(m_order, [&](std::uint32_t a, std::uint32_t b) {
            const double x = keys[a];
            const double y = keys[b];
            if (std::isnan(x) || std::isnan(y))
                return !std::isnan(x) && std::isnan(y);
            return descending ? y < x : x < y;
        });
    };
    std::vector<double> keys(m_lot->rowCount(), std::nan(""));
    if (m_sortColumn == densityColumn()) {
        for (const std::uint32_t row : m_order) {
            if (m_lot->row(row).kind == RowKind::Ok)
                keys[row] = m_lot->row(row).shown;
        }
        numeric(keys);
        return;
    }
    const auto column = std::size_t(m_sortColumn);
    bool allNumbers = true;
    for (const std::uint32_t row : m_order) {
        const std::string_view cell = m_lot->cell(row, column);
        if (const std::optional<double> number = CellNumber(cell))
            keys[row] = *number;
        else if (!cell.empty())
            allNumbers = false;
    }
    if (allNumbers) {
        numeric(keys);
        return;
    }
    // Each cell found once, not at every comparison.
    std::vector<std::string_view> cells(m_lot->rowCount());
    for (const std::uint32_t row : m_order)
        cells[row] = m_lot->cell(row, column);
    sortBy([&](std::uint32_t a, std::uint32_t b) { return cells[a] < cells[b]; });
}

QString LotModel::rowsAsCsv(const QModelIndexList &indexes) const
{
    if (!m_lot)
        return {};
    std::vector<int> rows;
    for (const QModelIndex &index : indexes)
        rows.push_back(index.row());
    std::ranges::sort(rows);
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // A spreadsheet of the user's number format reads commas in numbers as
    // decimals, so the cells are then separated by semicolons.
    const char delimiter = CurrentSeparators().decimal == u',' ? ';' : ',';
    lot::CsvWriter writer(delimiter, false);
    std::string out;
    writer.cell(out, "row");
    for (int column = 0; column < columnCount(); ++column)
        writer.cell(out, headerData(column, Qt::Horizontal).toString().toStdString());
    writer.endRecord(out);
    for (const int row : rows) {
        writer.cell(out, std::to_string(LotTable::number(m_order[std::size_t(row)])));
        for (int column = 0; column < columnCount(); ++column)
            writer.cell(out,
                        data(index(row, column), Qt::AccessibleTextRole).toString().toStdString());
        writer.endRecord(out);
    }
    return QString::fromStdString(out);
}

} // namespace varlo::lotview
