/*
 * Presents a lot as a table without copying its cells: m_order lists the lot's row numbers in the
 * order shown, and each view row is looked up through it. Filters decide which rows enter that
 * list, and sorting only rearranges it. Status is worked out from the band whenever asked for, so
 * a new band needs no pass over stored results, but it can leave sorted rows out of their order;
 * m_orderFollowsSorts records that. Code that takes a row must keep view rows and lot rows apart.
 */
#include "lotview/LotModel.h"

#include "lot/csv_text.h"
#include "lot/csv_writer.h"
#include "lot/histogram_bins.h"
#include "lot/number_text.h"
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

// Sorts further back than this are forgotten: each costs a pass over the
// rows whenever they are narrowed anew.
constexpr std::size_t MaxSortColumns = 3;

// A cell as a number read with the file's separators, the way its values are
// read, and with a sign as other columns may have one; empty when it is none.
std::optional<double> CellNumber(std::string_view cell, const Separators &separators,
                                 lot::ValueText &scratch)
{
    // The sign is cut off before the value is read and put back at the end: tenths of 7853 give
    // 785.3, returned as -785.3 if a minus stood in front.
    const bool negative = !cell.empty() && cell.front() == '-';
    if (negative)
        cell.remove_prefix(1);
    lot::ReadValueText(cell, separators, scratch);
    double value = 0.0;
    if (scratch.form == lot::ValueForm::Tenths) {
        value = double(scratch.tenths) / 10.0;
    } else if (scratch.form == lot::ValueForm::Other) {
        // std::from_chars knows only the point as decimal sign, whatever the file uses, so the
        // file's decimal sign is replaced first.
        std::string plain;
        for (const char16_t c : scratch.plain)
            plain += c == separators.decimal ? '.' : char(c);
        // The number must take up the whole text; one followed by anything else, or out of a
        // double's range, counts as no number.
        const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
        if (error != std::errc() || end != plain.data() + plain.size())
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    return negative ? -value : value;
}

// A tint of the base colour, so the text colour of the same palette stays
// readable on it in light and dark schemes alike.
QColor Tinted(const QColor &base, const QColor &tint)
{
    // A dark base takes more of the tint, as a small share would hardly show on it. On white, a
    // grey of 128 at 0.22 gives 255 - 127 * 0.22, about 227.
    const qreal share = base.lightnessF() < 0.5 ? 0.35 : 0.22;
    return QColor::fromRgbF(float(base.redF() + (tint.redF() - base.redF()) * share),
                            float(base.greenF() + (tint.greenF() - base.greenF()) * share),
                            float(base.blueF() + (tint.blueF() - base.blueF()) * share));
}

} // namespace

// One column's sort key for every row of the lot. The rank comes first
// whichever the direction: cells in the column's order, then cells of a
// column of numbers that are none (in text order), then cells with nothing
// to order by. Within the first rank the number, then the text decide, in
// the direction asked for.
struct SortKey {
    // The ranks are compared as numbers, so their values are the order of the three groups.
    static constexpr std::uint8_t Ordered = 0;
    static constexpr std::uint8_t NoNumber = 1; // in a column of numbers
    static constexpr std::uint8_t Nothing = 2;

    bool descending = false;
    std::vector<std::uint8_t> ranks; // empty: all Ordered
    std::vector<double> numbers;     // empty: not compared
    // Views of text this key does not own: the lot must stay alive and unchanged while the key is
    // used.
    std::vector<std::string_view> texts;

    // Takes lot rows, not view rows. Cells 7, 12, n/a and an empty one sort as 7, 12, n/a, empty
    // when ascending and as 12, 7, n/a, empty when descending.
    int compare(std::uint32_t a, std::uint32_t b) const
    {
        const std::uint8_t rankA = ranks.empty() ? Ordered : ranks[a];
        const std::uint8_t rankB = ranks.empty() ? Ordered : ranks[b];
        if (rankA != rankB)
            return rankA < rankB ? -1 : 1;
        // Equal here lets the stable sort leave such rows in the order they had.
        if (rankA == Nothing)
            return 0;
        int order = 0;
        if (rankA == Ordered && !numbers.empty())
            order = (numbers[a] > numbers[b]) - (numbers[a] < numbers[b]);
        if (order == 0 && !texts.empty()) {
            const int compared = texts[a].compare(texts[b]);
            order = (compared > 0) - (compared < 0);
        }
        // Only the first rank is turned round; cells that are no numbers stay in ascending text
        // order.
        return rankA == Ordered && descending ? -order : order;
    }
};

LotModel::LotModel(QObject *parent) : QAbstractTableModel(parent)
{
}

LotModel::RowOrder LotModel::FileOrder(std::size_t rows)
{
    RowOrder order(rows);
    std::iota(order.begin(), order.end(), std::uint32_t(0));
    return order;
}

// A new lot drops the density and group filters and the sorts, which belong to the rows and
// columns of the old one. The band and the problems-only choice stay.
void LotModel::setLot(std::shared_ptr<const LotTable> lot, RowOrder fileOrder)
{
    beginResetModel();
    m_lot = std::move(lot);
    m_densities.reset();
    m_group.reset();
    m_sortColumns.clear();
    m_orderFollowsSorts = true;
    m_order.clear();
    // The prepared order holds all rows, so it is of no use when only the problems are shown.
    if (m_lot && m_problemsOnly) {
        for (std::size_t i = 0; i < m_lot->rowCount(); ++i) {
            if (accepts(i))
                m_order.push_back(std::uint32_t(i));
        }
    } else if (m_lot) {
        // An order of another length, such as the empty one of a caller that prepared none, is
        // replaced by one made here; otherwise m_order would name wrong rows or miss some.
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
    // The band decides which rows are problems, so rows may have to come or go, which takes a full
    // rebuild.
    if (m_problemsOnly) {
        rebuild();
    } else if (!m_order.empty()) {
        // The rows stay where they are until sorted again.
        m_orderFollowsSorts = false;
        // Needs at least one row, as checked above, for both corner indexes to be valid.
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

// The range is in tenths of the density's unit, with the lower end included and the upper end not.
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

// A row must pass each filter that is set. The group's key holds one text per group column, in the
// same order, and is compared with the cell as it stands in the file, so 7.0 and 7.00 are
// different groups.
bool LotModel::accepts(std::size_t lotRow) const
{
    if (m_group) {
        for (std::size_t i = 0; i < m_group->columns.size(); ++i) {
            if (m_lot->cell(lotRow, m_group->columns[i]) != m_group->key[i])
                return false;
        }
    }
    const LotTable::Row &row = m_lot->row(lotRow);
    // An excluded row counts as a problem even when its density lies in the band, so exclusions
    // can be found in this view.
    if (m_problemsOnly && status(lotRow) == RowStatus::Ok && !excluded(lotRow))
        return false;
    if (m_densities) {
        if (row.kind != RowKind::Ok)
            return false;
        const double tenths = lot::Tenths(row.shown);
        // With 7850 to 7860, a density of 7850 tenths is shown and one of 7860 is not, so of two
        // adjoining ranges only one takes it.
        if (tenths < m_densities->first || tenths >= m_densities->second)
            return false;
    }
    return true;
}

// Picks the rows anew and applies all the remembered sorts. The model reset makes views drop their
// selection and current row, so this is kept for changes in which rows are shown.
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

void LotModel::exclusionsChanged()
{
    // Sorted rows stay where they are, as when the band changes, until sorted
    // again.
    if (m_problemsOnly) {
        rebuild();
    } else if (!m_order.empty()) {
        m_orderFollowsSorts = false;
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    }
}

int LotModel::rowCount(const QModelIndex &parent) const
{
    // A table's cells have no children, so a valid parent gives 0.
    return parent.isValid() ? 0 : int(m_order.size());
}

int LotModel::columnCount(const QModelIndex &parent) const
{
    // The two extra columns are density and status, after the file's own. A lot of 5 columns has
    // density at 5 and status at 6.
    return parent.isValid() || !m_lot ? 0 : int(m_lot->columnCount()) + 2;
}

int LotModel::densityColumn() const
{
    // -1 matches no real column while there is no lot.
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
    // An exclusion comes before the status: an excluded row tells its reason even if its density
    // is also out of range.
    if (const std::optional<QString> reason = m_lot->exclusions->reason(lotRow))
        return QStringLiteral("excluded: ") + *reason;
    const RowStatus rowStatus = status(lotRow);
    switch (rowStatus) {
    case RowStatus::Ok:
        return QStringLiteral("ok");
    case RowStatus::OutOfRange:
        return AboveBand(m_lot->row(lotRow).shown, m_band)
                   ? QStringLiteral("out of range, above the band")
                   : QStringLiteral("out of range, below the band");
    // What is left are rows without a density, for which the lot holds the reason.
    default:
        return Utf8(m_lot->reason(lotRow));
    }
}

QVariant LotModel::data(const QModelIndex &index, int role) const
{
    // The row is checked against the rows shown now, since a filter may have shortened m_order
    // below an index still held by a caller.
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
        // Only the displayed text gets a mark in front; tooltips and accessible text get the words
        // alone.
        if (role == Qt::DisplayRole && excluded(lotRow))
            return ExcludedMark + QLatin1Char(' ') + statusText(lotRow);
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
        const bool left = excluded(lotRow);
        // An invalid result leaves the view its default colours, so only rows that stand out are
        // painted.
        if (rowStatus == RowStatus::Ok && !left)
            return {};
        // Text and background come from the same palette, because a tinted background under
        // another palette's text could be unreadable.
        const QPalette palette = QApplication::palette();
        if (role == Qt::ForegroundRole)
            return QBrush(palette.color(left ? QPalette::PlaceholderText : QPalette::Text));
        if (left)
            return QBrush(Tinted(palette.color(QPalette::Base), QColor(0x80, 0x80, 0x80)));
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
        // The header gives the row's number in the file, which stays with the row however the view
        // is sorted or filtered.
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

// Puts the column in front of those sorted by before, so that these still decide between equal
// rows. A column out of range, such as -1, forgets all sorts and brings back the file's order.
void LotModel::sort(int column, Qt::SortOrder order)
{
    if (!m_lot)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Selections and the current cell are held as persistent indexes. Their lot rows are noted
    // before the order changes, as view rows mean something else afterwards.
    const QModelIndexList before = persistentIndexList();
    std::vector<std::uint32_t> rowsBefore;
    for (const QModelIndex &index : before)
        rowsBefore.push_back(m_order[std::size_t(index.row())]);
    // A column sorted by again moves to the front instead of standing in the list twice.
    std::erase_if(m_sortColumns, [column](const SortColumn &c) { return c.column == column; });
    if (column < 0 || column >= columnCount())
        m_sortColumns.clear();
    else
        m_sortColumns.insert(m_sortColumns.begin(), SortColumn{column, order});
    // Rows sorted by the columns before need one pass for the new one, unless
    // the oldest of them is forgotten now.
    const bool lastOnly =
        m_orderFollowsSorts && !m_sortColumns.empty() && m_sortColumns.size() <= MaxSortColumns;
    // Cut only after lastOnly was worked out from the full length. After sorts by A, B and C, a
    // sort by D makes four: one pass would leave A still deciding between equal rows, so all
    // passes are done again without it.
    if (m_sortColumns.size() > MaxSortColumns)
        m_sortColumns.resize(MaxSortColumns);
    this->order(lastOnly);
    if (!before.isEmpty()) {
        // Maps each lot row to its new view row, -1 for rows filtered out. Sorting hides no row,
        // so each noted row has a place.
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

// Sorts the rows shown by the columns sorted by, the last sort first; rows
// equal in all of them keep the file's order, so that a sort is repeatable.
// One stable pass per column, the oldest first: only one column's keys take
// memory at a time, and a new sort of rows already sorted by the ones before
// is one pass.
void LotModel::order(bool lastOnly)
{
    // The stable passes keep whatever order they start from, so a full sort must start from the
    // file's order for ties to end in it.
    if (!lastOnly)
        std::ranges::sort(m_order);
    // With lastOnly the loop below takes just the first entry, the newest sort; otherwise it
    // starts from the end of the list.
    auto sorted =
        lastOnly ? std::min(m_sortColumns.begin() + 1, m_sortColumns.end()) : m_sortColumns.end();
    // The newest sort must run last, as the last stable pass decides first and the earlier ones
    // only show in its ties.
    while (sorted != m_sortColumns.begin()) {
        --sorted;
        if (sorted->column >= columnCount())
            continue;
        const SortKey key = keyOf(*sorted);
        std::ranges::stable_sort(
            m_order, [&key](std::uint32_t a, std::uint32_t b) { return key.compare(a, b) < 0; });
    }
    m_orderFollowsSorts = true;
}

// The key's lists are as long as the lot, since compare() looks rows up by lot row, but only the
// rows in m_order are filled in. The key must be made anew when the rows shown change.
SortKey LotModel::keyOf(const SortColumn &sorted) const
{
    SortKey key;
    key.descending = sorted.order == Qt::DescendingOrder;
    const std::size_t rows = m_lot->rowCount();
    if (sorted.column == statusColumn()) {
        // By kind of status (ok, below, above, no result, overflow, invalid,
        // excluded), then by what a row without a density says.
        key.numbers.resize(rows);
        key.texts.resize(rows);
        for (const std::uint32_t row : m_order) {
            const RowStatus rowStatus = status(row);
            int rank = 0;
            if (excluded(row))
                rank = 7;
            else if (rowStatus == RowStatus::OutOfRange)
                rank = AboveBand(m_lot->row(row).shown, m_band) ? 2 : 1;
            else if (rowStatus != RowStatus::Ok)
                rank = 3 + int(m_lot->row(row).kind);
            key.numbers[row] = rank;
            // Reasons order only the rows without a density. Rows that are ok, out of range or
            // excluded have no text and tie within their rank, so earlier sorts decide among them.
            if (rank >= 3 && rank < 7)
                key.texts[row] = m_lot->reason(row);
        }
        // The ranks stay empty, so a descending sort turns the whole order round and excluded rows
        // come first.
        return key;
    }
    // Each row starts as having nothing to order by, so empty cells and rows without a density end
    // up last in both directions with no further step.
    key.ranks.assign(rows, SortKey::Nothing);
    if (sorted.column == densityColumn()) {
        key.numbers.resize(rows);
        for (const std::uint32_t row : m_order) {
            if (m_lot->row(row).kind == RowKind::Ok) {
                key.ranks[row] = SortKey::Ordered;
                key.numbers[row] = m_lot->row(row).shown;
            }
        }
        return key;
    }
    // A column most of whose cells are numbers sorts as numbers, the cells
    // that are none after them; any other as text.
    const auto column = std::size_t(sorted.column);
    // A lot whose separators are not known is read with a decimal point and a comma for thousands.
    const Separators separators = m_lot->separators.value_or(Separators{u'.', u','});
    lot::ValueText scratch;
    key.numbers.resize(rows);
    key.texts.resize(rows);
    std::size_t numbers = 0;
    std::size_t others = 0;
    for (const std::uint32_t row : m_order) {
        const std::string_view cell = lot::Trimmed(m_lot->cell(row, column));
        key.texts[row] = cell;
        // Empty cells count neither for nor against numbers: 3 numbers among 100 otherwise empty
        // cells still make a column of numbers.
        if (cell.empty())
            continue;
        if (const std::optional<double> number = CellNumber(cell, separators, scratch)) {
            key.ranks[row] = SortKey::Ordered;
            key.numbers[row] = *number;
            ++numbers;
        } else {
            key.ranks[row] = SortKey::NoNumber;
            ++others;
        }
    }
    // A tie goes to text, as does a column of empty cells only (0 and 0). Without ranks, empty
    // cells then sort as the smallest text, first when ascending.
    if (numbers <= others) {
        key.ranks.clear();
        key.numbers.clear();
        // The text order uses the cells as they are, so spaces in front count, unlike in the
        // trimmed text used above.
        for (const std::uint32_t row : m_order)
            key.texts[row] = m_lot->cell(row, column);
    }
    return key;
}

// A selection holds one index per cell, so the rows are sorted and doubles removed: cells in rows
// 2, 0 and 2 give rows 0 and 2, once each, in the order shown.
QString LotModel::rowsAsCsv(const QModelIndexList &indexes) const
{
    if (!m_lot)
        return {};
    std::vector<int> rows;
    for (const QModelIndex &index : indexes)
        rows.push_back(index.row());
    std::ranges::sort(rows);
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::string out;
    // The result needs no check, as this receiver accepts everything.
    writeCsv(rows, [&out](std::string_view bytes) {
        out += bytes;
        return true;
    });
    return QString::fromStdString(out);
}

// `rows` are view rows, written in the order given, and must lie within the rows shown, since
// m_order is read without a check. Returns false as soon as `out` refuses a chunk; what it took
// before that stays written.
bool LotModel::writeCsv(std::span<const int> rows,
                        const std::function<bool(std::string_view)> &out) const
{
    if (!m_lot)
        return true;
    // A spreadsheet of the user's number format reads commas in numbers as
    // decimals, so the cells are then separated by semicolons.
    const char delimiter = CurrentSeparators().decimal == u',' ? ';' : ',';
    lot::CsvWriter writer(delimiter, false);
    std::string chunk;
    writer.cell(chunk, "row");
    for (int column = 0; column < columnCount(); ++column)
        writer.cell(chunk, headerData(column, Qt::Horizontal).toString().toStdString());
    writer.endRecord(chunk);
    for (const int row : rows) {
        const std::size_t lotRow = m_order[std::size_t(row)];
        writer.cell(chunk, std::to_string(LotTable::number(lotRow)));
        for (std::size_t column = 0; column < m_lot->columnCount(); ++column)
            writer.cell(chunk, m_lot->cell(lotRow, column));
        // The density is written as the window shows it, and is left empty for a row without one.
        writer.cell(
            chunk,
            data(index(row, densityColumn()), Qt::AccessibleTextRole).toString().toStdString());
        // Taken from statusText() and not data(), so the file gets the words without the mark.
        writer.cell(chunk, statusText(lotRow).toStdString());
        writer.endRecord(chunk);
        // Hands the text on in pieces of about 64 KiB, and only after a whole record, so a long
        // table never stands in memory complete and `out` gets a regular chance to stop the
        // writing.
        if (chunk.size() >= 1 << 16) {
            if (!out(chunk))
                return false;
            chunk.clear();
        }
    }
    // The rest goes out here: the header alone when no rows were given, or an empty text when the
    // last row filled a piece.
    return out(chunk);
}

} // namespace varlo::lotview
