#pragma once

// moc cannot parse the standard library headers these bring.
#ifndef Q_MOC_RUN
#include "calc/field_values.h"

#include <optional>
#endif

#include <QMenu>

namespace varlo::lotview
{

// The decimal separator a lot is read with, as varlo-density's
// --decimal-separator gives it: the file's own (the command's rule), a point
// or a comma, the thousands separator then the other.
class SeparatorMenu : public QMenu
{
    Q_OBJECT

public:
    explicit SeparatorMenu(QWidget *parent = nullptr);

    // Empty for the file's own.
    std::optional<Separators> separators() const { return m_separators; }
    // Chooses `separators` as its item would, empty for the file's own.
    void choose(const std::optional<Separators> &separators);

signals:
    void separatorsChosen();

private:
    std::optional<Separators> m_separators;
};

} // namespace varlo::lotview
