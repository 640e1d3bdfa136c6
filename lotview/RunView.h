#pragma once

#include "lotview/LotReading.h"

#include <QWidget>

#include <memory>

class QComboBox;
class QLabel;

namespace varlo::lotview
{

class LotTable;
class RunChart;

// The run chart with an "Order by" choice of the lot's other columns (a time
// or a package number) above it, and a line saying which rows with a density
// are left out of that order, as their cell is no time or number.
class RunView : public QWidget
{
public:
    explicit RunView(QWidget *parent = nullptr);

    void setLot(std::shared_ptr<const LotTable> lot, const Band &band);
    void setBand(const Band &band);
    // Orders the run by the column named, or by the file's order for an
    // empty name; false when the lot has no such column to order by.
    bool orderBy(const QString &column);
    RunChart *chart() const { return m_chart; }
    QString leftOut() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void orderChosen();
    void updateNote();

    std::shared_ptr<const LotTable> m_lot;
    QComboBox *m_order;
    QLabel *m_note;
    RunChart *m_chart;
};

} // namespace varlo::lotview
