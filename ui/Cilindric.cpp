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
    m_ui->setupUi(this);
    ApplyLayoutFonts(this);
    connect(m_ui->calcButton, &QPushButton::clicked, this, &TCilindricForm::calcButtonClick);
    FormCreate();
}

TCilindricForm::~TCilindricForm() = default;

void TCilindricForm::FormCreate()
{
    CallReportingErrors([this] {
        m_ui->packEdit->Clear();
        m_ui->dyeEdit->Clear();
        m_ui->travEdit->Clear();
        m_ui->yarnEdit->Clear();
        m_ui->densEdit->Clear();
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
        ShowOutcome(*m_ui->densEdit,
                    CalculateCylindrical({packageDiameter, tubeDiameter, traverse, yarnWeight},
                                         CurrentSeparators()));
    });
}

} // namespace varlo
