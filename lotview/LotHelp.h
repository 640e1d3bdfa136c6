#pragma once

// What each figure of the lot window means and how it is worked out, from the
// program itself: the page is compiled into it, so the help needs no network
// and always matches the version that shows it.

#include <QDialog>

class QTextBrowser;

namespace varlo::lotview
{

class LotHelpDialog : public QDialog
{
    Q_OBJECT

public:
    explicit LotHelpDialog(QWidget *parent = nullptr);
    QTextBrowser *browser() const { return m_browser; }

private:
    QTextBrowser *m_browser;
};

// Shows the help beside `parent`, the one already open if there is one, at
// `section` (an anchor of the page) when given.
LotHelpDialog *ShowLotHelp(QWidget *parent, const char *section = nullptr);

} // namespace varlo::lotview
