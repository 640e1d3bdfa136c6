/*
 * Turns the watcher's state of the lot file into a notice: hidden while the file is unchanged,
 * with a reload button when it changed, and text alone when it is gone. The bar reads nothing
 * itself; a click is only passed on as reloadClicked().
 */
#include "lotview/LotFileBar.h"

#include <QPushButton>

namespace varlo::lotview
{

LotFileBar::LotFileBar(QWidget *parent) : NoticeBar(QStringLiteral("The lot file on disk"), parent)
{
    setObjectName(QStringLiteral("fileBar"));
    actionButton()->setAccessibleName(QStringLiteral("Reload the lot file"));
    actionButton()->setToolTip(QStringLiteral("Read the file again (F5)"));
    connect(this, &NoticeBar::actionClicked, this, &LotFileBar::reloadClicked);
}

void LotFileBar::showState(LotWatcher::State state)
{
    switch (state) {
    case LotWatcher::State::Unchanged:
        clearNotice();
        break;
    case LotWatcher::State::Changed:
        showNotice(QStringLiteral("The lot file changed on disk. The rows and figures shown are "
                                  "still those read before."),
                   QStringLiteral("&Reload"));
        break;
    case LotWatcher::State::Deleted:
        // No action label is passed here, unlike for a changed file: there is no file at the path
        // to read again.
        showNotice(QStringLiteral("The lot file was deleted or moved. The rows and figures "
                                  "shown are those read before."));
        break;
    }
}

} // namespace varlo::lotview
