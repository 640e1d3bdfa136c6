/*
 * Keeps a short list of file paths in the settings and shows it as a menu. Remembering or
 * forgetting a path reads the list, changes it and stores it again; nothing is cached, so the menu
 * picks up every change when it next fills. Choosing an entry goes through choose, which either
 * emits lotChosen or asks whether to drop a file that is gone.
 */
#include "lotview/RecentLots.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>

namespace varlo::lotview
{

namespace
{

const QString RecentKey = QStringLiteral("lot/recentFiles");
constexpr qsizetype MaxRecent = 10;

// File names differ by case only where the file system tells them apart.
constexpr Qt::CaseSensitivity PathCase =
#if defined(Q_OS_WIN)
    Qt::CaseInsensitive;
#else
    Qt::CaseSensitive;
#endif

QString Normalised(const QString &path)
{
    // Works on the text of the path alone: "lots/../a.csv" becomes the absolute path of "a.csv",
    // while symbolic links are not followed, so a link and its target are two entries.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

void Store(const QStringList &paths)
{
    QSettings().setValue(RecentKey, paths);
}

} // namespace

QStringList RecentLots()
{
    QStringList paths = QSettings().value(RecentKey).toStringList();
    paths.removeAll(QString());
    // Cut on reading as well, so that a longer stored list never reaches the menu.
    return paths.mid(0, MaxRecent);
}

void RememberRecentLot(const QString &path)
{
    const QString normalised = Normalised(path);
    QStringList paths = RecentLots();
    // Any earlier entry for the file goes first, so opening it again moves it to the top without a
    // duplicate. With ten kept, a new path pushes out the oldest.
    paths.removeIf([&](const QString &kept) { return kept.compare(normalised, PathCase) == 0; });
    paths.prepend(normalised);
    Store(paths.mid(0, MaxRecent));
}

void ForgetRecentLot(const QString &path)
{
    QStringList paths = RecentLots();
    // Compared as given, without normalising: the menu hands back the path as it was stored.
    paths.removeIf([&](const QString &kept) { return kept.compare(path, PathCase) == 0; });
    Store(paths);
}

RecentLotsMenu::RecentLotsMenu(QWidget *parent) : QMenu(QStringLiteral("Recen&t lots"), parent)
{
    setObjectName(QStringLiteral("recentLotsMenu"));
    connect(this, &QMenu::aboutToShow, this, &RecentLotsMenu::fill);
    // Filled here too, so that the menu has its entries before it is first opened.
    fill();
}

void RecentLotsMenu::fill()
{
    clear();
    const QStringList paths = RecentLots();
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QFileInfo info(paths[i]);
        // The first nine with a digit to choose them by.
        const QString number = i < 9 ? QStringLiteral("&%1 ").arg(i + 1) : QString();
        // All three texts go into one arg call, so a "%1" within a file name is not taken for a
        // place to fill.
        QAction *action = addAction(
            QStringLiteral("%1%2  (%3)")
                .arg(number, info.fileName(), QDir::toNativeSeparators(info.absolutePath())));
        action->setStatusTip(QDir::toNativeSeparators(paths[i]));
        // The path is captured by copy, as the list it comes from ends with this call.
        connect(action, &QAction::triggered, this, [this, path = paths[i]] { choose(path); });
    }
    if (paths.isEmpty()) {
        addAction(QStringLiteral("No lots opened yet"))->setEnabled(false);
        return;
    }
    addSeparator();
    connect(addAction(QStringLiteral("&Clear the list")), &QAction::triggered, this,
            [] { Store({}); });
}

void RecentLotsMenu::choose(const QString &path)
{
    if (QFileInfo::exists(path)) {
        emit lotChosen(path);
        return;
    }
    auto *box = new QMessageBox(
        QMessageBox::Warning, QStringLiteral("Check a lot"),
        QStringLiteral("%1 is no longer there: it was moved, renamed or deleted, or its drive is "
                       "not connected.\n\nRemove it from the recent lots?")
            .arg(QDir::toNativeSeparators(path)),
        QMessageBox::NoButton, parentWidget());
    box->setObjectName(QStringLiteral("missingRecentLot"));
    QPushButton *remove = box->addButton(QStringLiteral("&Remove"), QMessageBox::AcceptRole);
    // Enter keeps the entry, and so does Escape through the reject role; removal takes a
    // deliberate choice.
    box->setDefaultButton(box->addButton(QStringLiteral("&Keep"), QMessageBox::RejectRole));
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::buttonClicked, this, [path, remove](QAbstractButton *clicked) {
        if (clicked == remove)
            ForgetRecentLot(path);
    });
    // Returns at once, with the answer arriving through buttonClicked; the box deletes itself when
    // closed.
    box->open();
}

} // namespace varlo::lotview
