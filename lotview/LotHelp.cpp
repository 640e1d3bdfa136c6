/*
 * Shows the help page compiled into the program in a dialog that its parent window owns.
 * ShowLotHelp() makes the dialog on first use and afterwards finds it again among the parent's
 * children, so a window has one at most by this way.
 */
#include "lotview/LotHelp.h"

#include <QDialogButtonBox>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace varlo::lotview
{

LotHelpDialog::LotHelpDialog(QWidget *parent) : QDialog(parent), m_browser(new QTextBrowser(this))
{
    setObjectName(QStringLiteral("lotHelp"));
    setWindowTitle(QStringLiteral("Checking a lot: what the figures mean"));
    // Links lead within the page only: the help never reaches for a network.
    m_browser->setOpenExternalLinks(false);
    m_browser->setOpenLinks(true);
    m_browser->setAccessibleName(QStringLiteral("Help"));
    m_browser->setSource(QUrl(QStringLiteral("qrc:/varlo/help/lot-window.html")));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Closing hides the dialog without deleting it, so the next ShowLotHelp() finds it with its
    // size and place in the page kept.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_browser);
    layout->addWidget(buttons);
    resize(640, 560);
}

LotHelpDialog *ShowLotHelp(QWidget *parent, const char *section)
{
    // `parent` must not be null. Only direct children count, so a help dialog owned by a window
    // further down is not taken for this one's.
    auto *dialog = parent->findChild<LotHelpDialog *>(QString(), Qt::FindDirectChildrenOnly);
    if (!dialog)
        dialog = new LotHelpDialog(parent);
    if (section)
        dialog->browser()->scrollToAnchor(QString::fromLatin1(section));
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    return dialog;
}

} // namespace varlo::lotview
