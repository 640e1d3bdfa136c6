#include "ui/CalculatorDialog.h"

#include "ui/ErrorReport.h"
#include "ui/WindowPlacement.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QPushButton>

namespace varlo
{

namespace
{

constexpr Qt::WindowFlags DialogFrame = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                        Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

bool IsEnterKey(const QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
           modifiers == Qt::NoModifier;
}

// A calculator is a dialog to assistive technology, and a modal one while it
// is shown modally: Qt 6.4 does not tell that state.
class CalculatorDialogAccessible : public QAccessibleWidget
{
public:
    explicit CalculatorDialogAccessible(QWidget *dialog)
        : QAccessibleWidget(dialog, QAccessible::Dialog)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.modal = widget()->isModal();
        return state;
    }
};

QAccessibleInterface *CalculatorDialogAccessibleFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String(CalculatorDialog::staticMetaObject.className()) &&
        object->isWidgetType())
        return new CalculatorDialogAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

} // namespace

CalculatorDialog::CalculatorDialog(QWidget *parent) : QDialog(parent, DialogFrame)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(CalculatorDialogAccessibleFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setSizeGripEnabled(false);
}

void CalculatorDialog::keyPressEvent(QKeyEvent *event)
{
    // Enter runs the calculation; nothing it raises may cross Qt.
    CallReportingErrors([this, event] { handleKey(event); });
}

void CalculatorDialog::handleKey(QKeyEvent *event)
{
    // Keys reach the window only when the focused control has not used them.
    // QDialog would click its default button on Enter and reject on Esc; these
    // windows have neither, so Enter clicks the focused push button (which Qt
    // leaves to default buttons) and Esc is swallowed.
    if (IsEnterKey(event)) {
        if (auto *button = qobject_cast<QPushButton *>(focusWidget());
            button && button->isEnabled())
            button->click();
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CalculatorDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_placed && !event->spontaneous()) {
        m_placed = true;
        CallReportingErrors([this] { CentreOnScreen(this); });
    }
}

} // namespace varlo
