/*
 * Keeps the order combo, the chart and the note on left-out rows in step. A choice in the combo, a
 * call to orderBy or a new lot reaches the chart through setOrder, and updateNote then has the
 * chart refresh and words what it left out. setLot and the chart's callback take that last step
 * only while the view is visible, so a hidden view starts no work there; showEvent catches up.
 */
#include "lotview/RunView.h"

#include "lotview/LotTable.h"
#include "lotview/RunChart.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace varlo::lotview
{

RunView::RunView(QWidget *parent)
    : QWidget(parent), m_order(new QComboBox(this)), m_note(new QLabel(this)),
      m_chart(new RunChart(this))
{
    auto *choice = new QHBoxLayout;
    auto *label = new QLabel(QStringLiteral("&Order by"), this);
    label->setBuddy(m_order);
    m_order->setObjectName(QStringLiteral("orderByCombo"));
    m_order->setAccessibleName(QStringLiteral("Order the run by"));
    m_order->setToolTip(QStringLiteral(
        "A time (10:05, 10:05:30, or 2026-12-13T10:05 with its date: the trend per hour) or a "
        "number such as a package number (the trend per 100 packages). A time without a date "
        "is taken within one day."));
    choice->addWidget(label);
    choice->addWidget(m_order);
    choice->addStretch();
    m_note->setObjectName(QStringLiteral("runLeftOut"));
    m_note->setWordWrap(true);
    m_note->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_note->hide();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(choice);
    layout->addWidget(m_note);
    layout->addWidget(m_chart, 1);
    m_order->addItem(QStringLiteral("(file order)"));
    connect(m_order, &QComboBox::currentIndexChanged, this, &RunView::orderChosen);
    // A run worked out aside ends after updateNote has returned with an empty note, so the note is
    // filled from here.
    m_chart->onAnalysed([this] {
        if (isVisible())
            updateNote();
    });
}

void RunView::setLot(std::shared_ptr<const LotTable> lot, const Band &band)
{
    m_lot = std::move(lot);
    // Read before clear() loses it; the file order, index 0, is kept as an empty string.
    const QString chosen = m_order->currentIndex() > 0 ? m_order->currentText() : QString();
    {
        // clear() and the first addItem change the current index, which would otherwise call
        // orderChosen on a half-filled list.
        const QSignalBlocker blocker(m_order);
        m_order->clear();
        m_order->addItem(QStringLiteral("(file order)"));
        if (m_lot) {
            // Any of the file's columns but those a density is computed from.
            for (std::size_t column = 0; column < m_lot->columnCount(); ++column) {
                // The column number goes along as item data because skipped inputs shift the
                // items: with columns 0 and 1 as inputs, column 2 is item 1 with data 2.
                if (!m_lot->isInput(column))
                    m_order->addItem(m_lot->columnNames()[column], int(column));
            }
        }
        // The same order for the next lot, where it has that column.
        m_order->setCurrentIndex(chosen.isEmpty() ? 0 : std::max(0, m_order->findText(chosen)));
    }
    m_chart->setOrder(m_order->currentIndex() > 0
                          ? std::optional(std::size_t(m_order->currentData().toInt()))
                          : std::nullopt);
    m_chart->setLot(m_lot, band);
    if (isVisible())
        updateNote();
    else
        m_note->hide();
}

void RunView::setBand(const Band &band)
{
    m_chart->setBand(band);
}

bool RunView::orderBy(const QString &column)
{
    const int index = column.isEmpty() ? 0 : m_order->findText(column);
    // An unknown name leaves the present order as it was.
    if (index < 0)
        return false;
    m_order->setCurrentIndex(index);
    // setCurrentIndex signals only a changed index; this call updates the chart and note when the
    // same order is named again.
    orderChosen();
    return true;
}

QString RunView::leftOut() const
{
    // isHidden() tells only whether the note itself was hidden, so its text is still given while a
    // parent window is not shown.
    return m_note->isHidden() ? QString() : m_note->text();
}

void RunView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    updateNote();
}

void RunView::orderChosen()
{
    m_chart->setOrder(m_order->currentIndex() > 0
                          ? std::optional(std::size_t(m_order->currentData().toInt()))
                          : std::nullopt);
    updateNote();
}

void RunView::updateNote()
{
    // Never dropped unsaid: the rows the order cannot place, once the run
    // is worked out.
    m_chart->refresh();
    const QString leftOut = m_chart->ready() ? m_chart->leftOut() : QString();
    m_note->setText(leftOut.isEmpty() ? QString()
                                      : leftOut + QStringLiteral("; the run shows the others."));
    m_note->setVisible(!leftOut.isEmpty());
}

} // namespace varlo::lotview
