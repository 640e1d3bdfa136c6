#pragma once

#include <QObject>
#include <QString>

class QWidget;

namespace varlo
{

// Speaks a calculation's outcome through assistive technology without showing
// anything or moving the focus: an object that only assistive technology sees,
// a notification inside the window, shown anew with each message. Screen
// readers present a notification as it appears (Orca 43 has no other way to
// hear a change in a control that does not have the focus).
class ResultAnnouncement : public QObject
{
    Q_OBJECT

public:
    // The announcement object of `window`, made the first time it is asked for.
    static ResultAnnouncement &of(QWidget *window);

    void announce(const QString &message);
    QString message() const { return m_message; }
    QWidget *window() const;

private:
    explicit ResultAnnouncement(QWidget *window);

    QString m_message;
};

} // namespace varlo
