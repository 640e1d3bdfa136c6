/*
 * Groups a lot's packages by one or two chosen columns and shows the result as a table, a box
 * chart and a sentence. Every change of lot, band or column ends in regroup, which collects the
 * densities per group, fills the model, and then refreshes the chart and the verdict from it. The
 * table looks at the model through a sorting proxy, so view rows have to be mapped back before
 * they are used on the model. A chosen group goes out through m_chosen as a filter on the lot's
 * rows, and an empty filter takes it back.
 */
#include "lotview/GroupView.h"

#include "lot/group_statistics.h"
#include "lotview/BoxChart.h"
#include "lotview/GroupModel.h"
#include "lotview/LotTable.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace varlo::lotview
{

namespace
{

// The names said for a group: its key cells, "(empty)" for an empty one.
QString GroupName(const lot::GroupFigures &group)
{
    QStringList cells;
    for (const std::string &cell : group.key)
        cells << (cell.empty() ? QStringLiteral("(empty)") : QString::fromStdString(cell));
    return cells.join(QLatin1Char(' '));
}

} // namespace

// Members are initialised in the order the class declares them, so m_model has to be declared
// before m_boxes, which is built from *m_model.
GroupView::GroupView(QWidget *parent)
    : QWidget(parent), m_model(new GroupModel(this)), m_first(new QComboBox(this)),
      m_second(new QComboBox(this)), m_verdict(new QLabel(this)), m_table(new QTableView(this)),
      m_boxes(new BoxChart(*m_model, this))
{
    auto *choice = new QHBoxLayout;
    auto *byLabel = new QLabel(QStringLiteral("&Group by"), this);
    byLabel->setBuddy(m_first);
    auto *andLabel = new QLabel(QStringLiteral("a&nd"), this);
    andLabel->setBuddy(m_second);
    m_first->setObjectName(QStringLiteral("groupByCombo"));
    m_first->setAccessibleName(QStringLiteral("Group by"));
    m_second->setObjectName(QStringLiteral("thenByCombo"));
    m_second->setAccessibleName(QStringLiteral("And by"));
    choice->addWidget(byLabel);
    choice->addWidget(m_first);
    choice->addWidget(andLabel);
    choice->addWidget(m_second);
    choice->addStretch();

    m_verdict->setObjectName(QStringLiteral("groupVerdict"));
    m_verdict->setWordWrap(true);
    m_verdict->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *sorted = new QSortFilterProxyModel(this);
    sorted->setSourceModel(m_model);
    sorted->setSortRole(GroupModel::SortRole);
    m_table->setObjectName(QStringLiteral("groupTable"));
    m_table->setAccessibleName(QStringLiteral("Groups of the lot"));
    m_table->setAccessibleDescription(
        QStringLiteral("Each group's densities against the rest of the lot: Mann-Whitney "
                       "test, p-values corrected by Holm's method; the groups that differ "
                       "come first, marked with an arrow up or down"));
    m_table->setModel(sorted);
    // Switching sorting on sorts at once by the header's current column, so the return to the
    // model's order has to come after it.
    m_table->setSortingEnabled(true);
    // Sorted by nothing: the model's own order, the differing groups first.
    m_table->sortByColumn(-1, Qt::AscendingOrder);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(choice);
    layout->addWidget(m_verdict);
    auto *boxes = new QScrollArea(this);
    boxes->setWidget(m_boxes);
    boxes->setWidgetResizable(true);
    auto *split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(m_table);
    split->addWidget(boxes);
    layout->addWidget(split, 1);

    // Activation brings in the keyboard, and the click signal a plain mouse click.
    connect(m_table, &QAbstractItemView::activated, this,
            [this](const QModelIndex &index) { chooseGroup(index.row()); });
    connect(m_table, &QAbstractItemView::clicked, this,
            [this](const QModelIndex &index) { chooseGroup(index.row()); });
    connect(m_first, &QComboBox::currentIndexChanged, this, &GroupView::columnsChosen);
    connect(m_second, &QComboBox::currentIndexChanged, this, &GroupView::columnsChosen);
    // Puts the view into its state without a lot: an empty model and the second combo box
    // disabled.
    regroup();
}

void GroupView::setLot(std::shared_ptr<const LotTable> lot, const Band &band)
{
    m_lot = std::move(lot);
    m_band = band;
    // The chosen names are taken before the boxes are cleared, to be looked up again in the new
    // lot. The blockers keep each clear, insert and selection from starting a regroup on
    // half-filled boxes; the single call at the end does the work.
    const QString first = m_first->currentText();
    const QString second = m_second->currentText();
    const QSignalBlocker blockFirst(m_first);
    const QSignalBlocker blockSecond(m_second);
    m_first->clear();
    m_second->clear();
    m_first->addItem(QStringLiteral("(nothing)"));
    m_second->addItem(QStringLiteral("(nothing)"));
    if (m_lot) {
        // Any of the file's columns but those a density is computed from.
        for (std::size_t column = 0; column < m_lot->columnCount(); ++column) {
            if (m_lot->isInput(column))
                continue;
            // The item carries the lot's column index, since its position does not give it: if
            // columns 0 and 1 are inputs, column 2 is item 1.
            m_first->addItem(m_lot->columnNames()[column], int(column));
            m_second->addItem(m_lot->columnNames()[column], int(column));
        }
    }
    // The same choice for the next lot, where it has those columns.
    m_first->setCurrentIndex(std::max(0, m_first->findText(first)));
    m_second->setCurrentIndex(std::max(0, m_second->findText(second)));
    regroup();
}

void GroupView::setBand(const Band &band)
{
    if (band == m_band)
        return;
    m_band = band;
    regroup();
}

// Selects by column name and regroups once. An unknown name, or "(nothing)" as the first, returns
// false with the selection untouched; an empty second name means no second column.
bool GroupView::groupBy(const QString &first, const QString &second)
{
    const int firstIndex = m_first->findText(first);
    const int secondIndex = second.isEmpty() ? 0 : m_second->findText(second);
    if (firstIndex < 1 || secondIndex < 0)
        return false;
    const QSignalBlocker blockFirst(m_first);
    const QSignalBlocker blockSecond(m_second);
    m_first->setCurrentIndex(firstIndex);
    m_second->setCurrentIndex(secondIndex);
    regroup();
    return true;
}

void GroupView::chooseGroup(int row)
{
    const QModelIndex index = m_table->model()->index(row, 0);
    if (!index.isValid() || !m_chosen)
        return;
    // The row is the view's, which a sort by column may have moved, so it is mapped to the model's
    // row. The cast relies on the constructor having given the table this kind of proxy.
    const int source =
        static_cast<QSortFilterProxyModel *>(m_table->model())->mapToSource(index).row();
    m_chosen(LotModel::GroupFilter{m_columns, m_model->group(source).key});
}

QString GroupView::verdict() const
{
    return m_verdict->text();
}

void GroupView::columnsChosen()
{
    regroup();
}

void GroupView::regroup()
{
    std::vector<std::size_t> columns;
    QStringList names;
    for (const QComboBox *combo : {m_first, m_second}) {
        // Covers both "(nothing)" at 0 and the -1 of a box that has no items yet.
        if (combo->currentIndex() < 1)
            continue;
        const std::size_t column = std::size_t(combo->currentData().toInt());
        // The same column chosen in both boxes groups by it once.
        if (std::find(columns.begin(), columns.end(), column) != columns.end())
            continue;
        columns.push_back(column);
        names << combo->currentText();
    }
    m_second->setEnabled(m_first->currentIndex() > 0);
    // Another grouping: a group of the last one no longer narrows the rows.
    if (columns != m_columns && m_chosen)
        m_chosen(std::nullopt);
    m_columns = columns;
    if (!m_lot || columns.empty()) {
        m_model->setGroups({}, {}, false);
        m_boxes->refresh(m_band);
        m_verdict->setText(m_lot ? QStringLiteral("Choose a column to group the packages by, "
                                                  "such as a machine or a spindle.")
                                 : QString());
        return;
    }
    // Key cells first, in the order chosen, for the groups' own columns 0, 1.
    std::vector<std::size_t> keys(columns.size());
    // The keys are positions in `cells`, not lot columns. For the chosen columns 4 and 2, cells[0]
    // holds column 4, cells[1] holds column 2, and the keys are 0 and 1.
    for (std::size_t i = 0; i < keys.size(); ++i)
        keys[i] = i;
    lot::LotGroups groups(keys, m_band.range());
    std::vector<std::string_view> cells(columns.size());
    for (std::size_t row = 0; row < m_lot->rowCount(); ++row) {
        for (std::size_t i = 0; i < columns.size(); ++i)
            cells[i] = m_lot->cell(row, columns[i]);
        const LotTable::Row &entry = m_lot->row(row);
        // A row that is not counted is still passed on with its key, but without a density.
        groups.add(cells, m_lot->counted(row) ? std::optional(entry.shown) : std::nullopt);
    }
    m_model->setGroups(groups.figures(), names, m_band.range().has_value());
    m_boxes->refresh(m_band);
    // A sort by column from the last grouping is dropped, since the same column number may now be
    // another figure. It also brings the differing groups back to the top.
    m_table->sortByColumn(-1, Qt::AscendingOrder);
    m_table->resizeColumnsToContents();

    const int count = m_model->rowCount();
    const int differing = m_model->differing();
    // The count goes in first and the column names last, so a "%1" within a column name is not
    // filled in.
    QString text = QStringLiteral("%L1 groups by %2. ").arg(count).arg(names.join(" and "));
    if (differing == 0) {
        text += QStringLiteral("No group differs from the rest of the lot beyond chance.");
    } else {
        QStringList which;
        // setGroups put the differing groups at the top, so the first `differing` model rows are
        // those groups, and their `test` is set. At most ten are named: with 13, ten names are
        // followed by "3 more".
        for (int row = 0; row < differing && row < 10; ++row) {
            const lot::GroupFigures &group = m_model->group(row);
            which << GroupName(group) + (group.test->z > 0 ? QStringLiteral(" (higher)")
                                                           : QStringLiteral(" (lower)"));
        }
        if (differing > 10)
            which << QStringLiteral("%L1 more").arg(differing - 10);
        text +=
            (differing == 1
                 ? QStringLiteral("One group differs from the rest of the lot: ")
                 : QStringLiteral("%L1 groups differ from the rest of the lot: ").arg(differing)) +
            which.join(QStringLiteral(", ")) + QLatin1Char('.');
    }
    m_verdict->setText(text);
    // The table's description for screen readers becomes the verdict itself, replacing the general
    // text set in the constructor.
    m_table->setAccessibleDescription(text);
}

} // namespace varlo::lotview
