/*
 * Runs the conical calculation on a button click: six field texts go in with the current
 * separators, and ShowOutcome gets the result for densEdit. The fields are emptied once, at
 * construction.
 */
#include "ui/Conic.h"

#include "ui_Conic.h"

#include "ui/CalculationFields.h"
#include "ui/ErrorReport.h"
#include "ui/Fonts.h"

namespace varlo
{

TConicForm::TConicForm(QWidget *parent)
    : CalculatorDialog(parent), m_ui(std::make_unique<Ui::ConicForm>())
{
    m_ui->setupUi(this);
    ApplyLayoutFonts(this);
    connect(m_ui->calcButton, &QPushButton::clicked, this, &TConicForm::calcButtonClick);
    formCreate();
}

// The deleter of m_ui needs the full Ui::ConicForm from ui_Conic.h, so this cannot be defaulted in
// the header.
TConicForm::~TConicForm() = default;

void TConicForm::formCreate()
{
    // An error while clearing is reported here instead of leaving the constructor, so the window
    // still gets built.
    CallReportingErrors([this] {
        m_ui->maxpackEdit->clear();
        m_ui->minpackEdit->clear();
        m_ui->travEdit->clear();
        m_ui->maxdiamEdit->clear();
        m_ui->mindiamEdit->clear();
        m_ui->yarnEdit->clear();
        m_ui->densEdit->clear();
    });
}

void TConicForm::calcButtonClick()
{
    // An overflow stops the calculation where it arises and leaves the result
    // field as it was.
    CallReportingErrors([this] {
        const FieldText maxPackageDiameter = FieldTextOf(*m_ui->maxpackEdit);
        const FieldText minPackageDiameter = FieldTextOf(*m_ui->minpackEdit);
        const FieldText traverse = FieldTextOf(*m_ui->travEdit);
        const FieldText maxTubeDiameter = FieldTextOf(*m_ui->maxdiamEdit);
        const FieldText minTubeDiameter = FieldTextOf(*m_ui->mindiamEdit);
        const FieldText yarnWeight = FieldTextOf(*m_ui->yarnEdit);
        // Each maximum precedes its minimum; all six share one type, so a swapped pair would still
        // compile.
        ShowOutcome(*m_ui->densEdit,
                    CalculateConical({maxPackageDiameter, minPackageDiameter, traverse,
                                      maxTubeDiameter, minTubeDiameter, yarnWeight},
                                     CurrentSeparators()));
    });
}

} // namespace varlo
