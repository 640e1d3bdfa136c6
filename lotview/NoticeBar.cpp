/*
 * A framed strip of text and a button that starts hidden; showNotice and clearNotice fill and hide
 * it, and a click is passed on as actionClicked.
 */
#include "lotview/NoticeBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>

namespace varlo::lotview
{

NoticeBar::NoticeBar(const QString &accessibleName, QWidget *parent)
    : QFrame(parent), m_label(new QLabel(this)), m_button(new QPushButton(this))
{
    setFrameShape(QFrame::StyledPanel);
    setAccessibleName(accessibleName);
    QPalette warning = palette();
    warning.setColor(QPalette::Window, QColor(0xFF, 0xF0, 0xC0));
    // Text colour is set along with the background: a dark desktop's light text would be
    // unreadable on pale yellow.
    warning.setColor(QPalette::WindowText, Qt::black);
    setPalette(warning);
    setAutoFillBackground(true);
    // Text such as a file name with "<" in it is shown as it stands, not taken for markup.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    m_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 3, 6, 3);
    layout->addWidget(m_label, 1);
    layout->addWidget(m_button);
    connect(m_button, &QPushButton::clicked, this, &NoticeBar::actionClicked);
    hide();
}

void NoticeBar::showNotice(const QString &text, const QString &action)
{
    m_label->setText(QStringLiteral("\u26A0 ") + text);
    m_button->setText(action);
    m_button->setVisible(!action.isEmpty());
    show();
}

void NoticeBar::clearNotice()
{
    hide();
    m_label->clear();
}

QString NoticeBar::text() const
{
    // Asks isHidden and not isVisible, so that a notice set before the window is shown already
    // counts.
    return isHidden() ? QString() : m_label->text();
}

} // namespace varlo::lotview
