/*
 * Gives an invisible child object of a window an accessible interface through which its message is
 * read. Announcing stores the text and raises events; a listener that follows them gets the
 * interface from the factory, which the first constructed object installs, and reads the text back
 * from that same object.
 */
#include "ui/ResultAnnouncement.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QWidget>

namespace varlo
{

namespace
{

class ResultAnnouncementAccessible : public QAccessibleObject
{
public:
    explicit ResultAnnouncementAccessible(ResultAnnouncement *announcement)
        : QAccessibleObject(announcement)
    {
    }

    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(announcement()->window());
    }
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override { return {}; }

    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Name ? announcement()->message() : QString();
    }

    // Nothing is drawn: the notification sits, without size, at the window's
    // top-left corner.
    QRect rect() const override
    {
        const QWidget *window = announcement()->window();
        return QRect(window->mapToGlobal(QPoint(0, 0)), QSize(0, 0));
    }

private:
    // The unchecked cast holds because the factory builds this interface only for objects whose
    // class name matched.
    ResultAnnouncement *announcement() const { return static_cast<ResultAnnouncement *>(object()); }
};

QAccessibleInterface *ResultAnnouncementFactory(const QString &className, QObject *object)
{
    // The name comes from the meta-object, so it carries the namespace just as Qt passes it; null
    // leaves other classes to other factories.
    if (className == QLatin1String(ResultAnnouncement::staticMetaObject.className()))
        return new ResultAnnouncementAccessible(static_cast<ResultAnnouncement *>(object));
    return nullptr;
}

} // namespace

ResultAnnouncement::ResultAnnouncement(QWidget *window) : QObject(window)
{
    // A function-local static runs this once, however many windows get an object, and before any
    // of them can announce.
    static const bool installed = [] {
        QAccessible::installFactory(ResultAnnouncementFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

ResultAnnouncement &ResultAnnouncement::of(QWidget *window)
{
    // A search of direct children only keeps a nested dialog's announcement from being taken for
    // this window's.
    if (auto *existing =
            window->findChild<ResultAnnouncement *>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    // The window owns the object as its QObject parent, so the reference lasts no longer than the
    // window.
    return *new ResultAnnouncement(window);
}

QWidget *ResultAnnouncement::window() const
{
    return static_cast<QWidget *>(parent());
}

void ResultAnnouncement::announce(const QString &message)
{
    // Stored before the events go out, since a listener may ask for the name while handling them.
    m_message = message;
    // Hidden and shown again, so that the same result twice is heard twice;
    // while no assistive technology listens, Qt drops the events at once.
    QAccessibleEvent hidden(this, QAccessible::ObjectHide);
    QAccessible::updateAccessibility(&hidden);
    QAccessibleEvent named(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&named);
    QAccessibleEvent shown(this, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

} // namespace varlo
