#pragma once

// The question the lot window asks when a file names the columns it needs
// its own way (a German sheet's "Wickeldurchmesser"): which of its columns
// holds each, with a preview of its first rows; and the answers remembered
// for files with the same header.

// moc cannot parse the standard library headers these bring.
#ifndef Q_MOC_RUN
#include "lot/lot.h"
#include "lotview/LotSource.h"

#include <vector>
#endif

#include <QDialog>
#include <QStringList>

class QComboBox;
class QDialogButtonBox;
class QFormLayout;
class QTableWidget;

namespace varlo::lotview
{

// The header and first rows of a lot, read as the window reads it.
struct LotPreview {
    QStringList header;
    std::vector<QStringList> rows;
};
LotPreview ReadPreview(const LotSource &source, const QByteArray &encoding, int rows = 5);

// The names remembered for a file with `header`; empty when none are.
std::vector<lot::ColumnName> RememberedColumnNames(const QStringList &header);
void RememberColumnNames(const QStringList &header, const std::vector<lot::ColumnName> &names);

class ColumnMappingDialog : public QDialog
{
    Q_OBJECT

public:
    ColumnMappingDialog(const LotPreview &preview, const QString &sourceName,
                        QWidget *parent = nullptr);

    // The columns chosen, one for each the shape needs.
    std::vector<lot::ColumnName> columnNames() const;

private:
    void showShape();
    void updateButtons();

    LotPreview m_preview;
    QComboBox *m_shape;
    QFormLayout *m_columns;
    std::vector<std::pair<std::string, QComboBox *>> m_choices;
    QDialogButtonBox *m_buttons;
};

} // namespace varlo::lotview
