/*
 * Passes the texts of four entry fields to CalculateCylindrical on a button click and hands the
 * outcome to ShowOutcome for the fifth field, densEdit.
 */
#include "ui/Cilindric.h"

#include "ui_Cilindric.h"

#include "ui/CalculationFields.h"
#include "ui/ErrorReport.h"
#include "ui/Fonts.h"

namespace varlo
{

TCilindricForm::TCilindricForm(QWidget *parent)
    : CalculatorDialog(parent), m_ui(std::make_unique<Ui::CilindricForm>())
{
    // Creates the widgets that the font pass, the connection and formCreate use, so it has to run
    // first.
    m_ui->setupUi(this);
    ApplyLayoutFonts(this);
    connect(m_ui->calcButton, &QPushButton::clicked, this, &TCilindricForm::calcButtonClick);
    formCreate();
}

// Defaulted here because deleting m_ui needs the complete Ui::CilindricForm, which the header only
// forward-declares.
TCilindricForm::~TCilindricForm() = default;

void TCilindricForm::formCreate()
{
    CallReportingErrors([this] {
        m_ui->packEdit->clear();
        m_ui->dyeEdit->clear();
        m_ui->travEdit->clear();
        m_ui->yarnEdit->clear();
        m_ui->densEdit->clear();
    });
}

void TCilindricForm::calcButtonClick()
{
    // An overflow stops the calculation where it arises and leaves the result
    // field as it was.
    CallReportingErrors([this] {
        const FieldText packageDiameter = FieldTextOf(*m_ui->packEdit);
        const FieldText tubeDiameter = FieldTextOf(*m_ui->dyeEdit);
        const FieldText traverse = FieldTextOf(*m_ui->travEdit);
        const FieldText yarnWeight = FieldTextOf(*m_ui->yarnEdit);
        // The braced values are matched by position, so their order matters.
        ShowOutcome(*m_ui->densEdit,
                    CalculateCylindrical({packageDiameter, tubeDiameter, traverse, yarnWeight},
                                         CurrentSeparators()));
    });
}

} // namespace varlo
