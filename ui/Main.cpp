#include "ui/Main.h"

#include "ui/Cilindric.h"
#include "ui/Conic.h"
#include "ui/ErrorReport.h"
#include "ui/Fonts.h"
#include "ui_Main.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QPointer>

namespace varlo
{

namespace
{

// Qt describes a top-level plain QWidget as a client area (AT-SPI "filler");
// only QMainWindow gets the window role. This window is the program's frame,
// so assistive technology is told so, with the caption as its name.
QAccessibleInterface *MainFormAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String(TMainForm::staticMetaObject.className()) &&
        object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Window);
    return nullptr;
}

} // namespace

TMainForm::TMainForm(QWidget *parent) : QWidget(parent), m_ui(std::make_unique<Ui::MainForm>())
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(MainFormAccessible);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    m_ui->setupUi(this);
    ApplyLayoutFonts(this);
    connect(m_ui->cilButton, &QAbstractButton::clicked, this, &TMainForm::cilButtonClick);
    connect(m_ui->conButton, &QAbstractButton::clicked, this, &TMainForm::conButtonClick);
    connect(m_ui->exitButton, &QAbstractButton::clicked, this, &TMainForm::exitButtonClick);
}

TMainForm::~TMainForm() = default;

void TMainForm::cilButtonClick()
{
    showCalculator<TCilindricForm>();
}

void TMainForm::conButtonClick()
{
    showCalculator<TConicForm>();
}

void TMainForm::exitButtonClick()
{
    close();
}

// Every opening gets a new window, so no text typed in an earlier one survives.
// The window is destroyed as soon as its modal display ends, however it ended.
template <typename CalculatorForm> void TMainForm::showCalculator()
{
    CallReportingErrors([this] {
        const QPointer<QWidget> opener = focusWidget();
        bool calculatorWasActive = false;
        {
            const auto calculator = std::make_unique<CalculatorForm>(this);
            calculator->exec();
            const QWidget *active = QApplication::activeWindow();
            calculatorWasActive = active == nullptr || active == calculator.get();
        }
        // Not every window manager (nor the lack of one) hands the activation
        // back to the owner of a closed dialog; the focus goes back to the button
        // that opened it.
        if (calculatorWasActive) {
            activateWindow();
        }
        if (opener) {
            opener->setFocus(Qt::ActiveWindowFocusReason);
        }
    });
}

} // namespace varlo
