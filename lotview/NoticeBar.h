#pragma once

// A bar above the rows for what the user should know about the lot shown,
// with the one step that answers it: stays in sight, unlike the status bar,
// and says it in words and a sign, not by colour alone.

#include <QFrame>

class QLabel;
class QPushButton;

namespace varlo::lotview
{

class NoticeBar : public QFrame
{
    Q_OBJECT

public:
    explicit NoticeBar(const QString &accessibleName, QWidget *parent = nullptr);

    // Shows `text`, with a button `action` when given.
    void showNotice(const QString &text, const QString &action = {});
    // Hides the bar; its text goes too.
    void clearNotice();
    QString text() const;
    QPushButton *actionButton() const { return m_button; }

signals:
    void actionClicked();

private:
    QLabel *m_label;
    QPushButton *m_button;
};

} // namespace varlo::lotview
