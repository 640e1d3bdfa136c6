#pragma once

// The lot files opened last, offered again in the File menu. Kept in the
// settings, newest first; pasted lots have no file and are not kept.

#include <QMenu>
#include <QStringList>

namespace varlo::lotview
{

// The lot files opened last, newest first.
QStringList RecentLots();
// Puts `path` first, as its absolute path.
void RememberRecentLot(const QString &path);
void ForgetRecentLot(const QString &path);

// The File menu's list of recent lots, filled each time it opens. A file no
// longer there is not opened: the user is told so and offered to remove it.
class RecentLotsMenu : public QMenu
{
    Q_OBJECT

public:
    explicit RecentLotsMenu(QWidget *parent = nullptr);

    // What choosing `path` does; public for the tests.
    void choose(const QString &path);

signals:
    void lotChosen(const QString &path);

private:
    void fill();
};

} // namespace varlo::lotview
