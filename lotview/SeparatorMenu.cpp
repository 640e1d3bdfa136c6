/*
 * Offers three exclusive choices and keeps the chosen separators, empty at first to match the item
 * checked at the start. A click and a call to choose() both end in the item's triggered handler,
 * which stores the value before it signals.
 */
#include "lotview/SeparatorMenu.h"

#include <QActionGroup>

namespace varlo::lotview
{

SeparatorMenu::SeparatorMenu(QWidget *parent) : QMenu(QStringLiteral("&Decimal separator"), parent)
{
    const std::pair<const char *, std::optional<Separators>> choices[] = {
        {"As the &file shows it", std::nullopt},
        {"&Point: 1,250.5", Separators{u'.', u','}},
        {"&Comma: 1.250,5", Separators{u',', u'.'}},
    };
    auto *group = new QActionGroup(this);
    for (const auto &[label, separators] : choices) {
        QAction *action = addAction(QString::fromUtf8(label));
        action->setCheckable(true);
        action->setChecked(!separators);
        group->addAction(action);
        action->setData(separators ? QVariant(QChar(separators->decimal)) : QVariant());
        connect(action, &QAction::triggered, this, [this, chosen = separators] {
            m_separators = chosen;
            emit separatorsChosen();
        });
    }
}

void SeparatorMenu::choose(const std::optional<Separators> &separators)
{
    const QVariant wanted = separators ? QVariant(QChar(separators->decimal)) : QVariant();
    for (QAction *action : actions()) {
        // Only the decimal character is compared; the thousands separator stored is the item's
        // own. A decimal other than point or comma changes nothing.
        if (action->data() == wanted) {
            action->setChecked(true);
            // setChecked() alone does not emit triggered, so the choice would be neither stored
            // nor announced.
            action->trigger();
            return;
        }
    }
}

} // namespace varlo::lotview
