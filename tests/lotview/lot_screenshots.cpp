// Not a test: shows the lot window with a lot and a band and saves it as PNG
// files, in the desktop's colours and in a dark scheme, for a look by eye and
// for the README (tools/screenshot-lot-window runs it under Xvfb). Given a
// lot with machine and spindle columns too, it shows that lot grouped by them
// in the Groups and run dock, once on each of its tabs.
//   lot_screenshots LOT.csv OUTPUT_DIRECTORY [SUFFIX [GROUPED_LOT.csv]]

#include "lotview/GroupView.h"
#include "lotview/Lot.h"
#include "lotview/RunView.h"
#include "regional/FieldSeparators.h"
#include "ui/NumericEdit.h"

#include "calc/field_values.h"

#include <QApplication>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QPalette>
#include <QSettings>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTableView>
#include <QThread>

#include <cstdio>
#include <utility>

namespace
{

void WaitForPaint()
{
    for (int round = 0; round < 20; ++round) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

QPalette DarkPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x2B, 0x2B, 0x2E));
    palette.setColor(QPalette::WindowText, QColor(0xEE, 0xEE, 0xEE));
    palette.setColor(QPalette::Base, QColor(0x1E, 0x1E, 0x20));
    palette.setColor(QPalette::AlternateBase, QColor(0x27, 0x27, 0x2A));
    palette.setColor(QPalette::Text, QColor(0xEE, 0xEE, 0xEE));
    palette.setColor(QPalette::Button, QColor(0x35, 0x35, 0x38));
    palette.setColor(QPalette::ButtonText, QColor(0xEE, 0xEE, 0xEE));
    palette.setColor(QPalette::Highlight, QColor(0x3D, 0x7A, 0xD6));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, QColor(0x35, 0x35, 0x38));
    palette.setColor(QPalette::ToolTipText, QColor(0xEE, 0xEE, 0xEE));
    return palette;
}

bool Shoot(const QString &lot, const QString &path)
{
    varlo::lotview::TLotForm window;
    window.resize(1100, 760);
    window.show();
    // The band this lot is checked against, as --range gives it.
    window.openFile(lot, varlo::lotview::Band{360.0, 372.0});
    QElapsedTimer waited;
    waited.start();
    while (window.isLoading() && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    auto *table = window.findChild<QTableView *>(QStringLiteral("lotTable"));
    table->selectRow(7);
    table->setFocus();
    WaitForPaint();
    const QPixmap picture = window.grab();
    const bool saved = picture.save(path);
    std::printf("%s %s (%dx%d)\n", saved ? "saved" : "FAILED", qPrintable(path), picture.width(),
                picture.height());
    const QString report = QString(path).replace(QStringLiteral(".png"), QStringLiteral(".pdf"));
    const QString error = window.exportReport(report);
    std::printf("%s %s\n", error.isEmpty() ? "saved" : "FAILED", qPrintable(report));
    return saved && error.isEmpty();
}

// The lot by machine and spindle, and over its run, each a picture of the
// window with the dock beside the table.
bool ShootGroups(const QString &lot, const QString &groupsPath, const QString &runPath)
{
    varlo::lotview::TLotForm window;
    window.resize(1500, 820);
    window.show();
    window.openFile(lot, varlo::lotview::Band{350.0, 450.0});
    QElapsedTimer waited;
    waited.start();
    while (window.isLoading() && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    auto *dock = window.findChild<QDockWidget *>(QStringLiteral("groupDock"));
    dock->show();
    window.resizeDocks({dock}, {820}, Qt::Horizontal);
    // The dock has the lot once the window has shown it, a turn after reading.
    WaitForPaint();
    if (!window.groupView()->groupBy(QStringLiteral("machine"), QStringLiteral("spindle"))) {
        std::printf("FAILED %s: no machine and spindle columns\n", qPrintable(lot));
        return false;
    }
    auto *pages = qobject_cast<QTabWidget *>(dock->widget());
    bool saved = true;
    for (const auto &[page, path] : {std::pair<QWidget *, QString>(window.groupView(), groupsPath),
                                     std::pair<QWidget *, QString>(window.runView(), runPath)}) {
        pages->setCurrentWidget(page);
        WaitForPaint();
        const QPixmap picture = window.grab();
        const bool done = picture.save(path);
        std::printf("%s %s (%dx%d)\n", done ? "saved" : "FAILED", qPrintable(path), picture.width(),
                    picture.height());
        saved = saved && done;
    }
    return saved;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: lot_screenshots LOT.csv OUTPUT_DIRECTORY [SUFFIX "
                             "[GROUPED_LOT.csv]]\n");
        return 2;
    }
    // Nothing the user has chosen before may show in the pictures.
    QCoreApplication::setOrganizationName(QStringLiteral("varlo-screenshots"));
    QSettings().clear();
    varlo::SetCurrentSeparators(varlo::Separators{u'.', u','});
    const QString lot = QString::fromLocal8Bit(argv[1]);
    const QString directory = QString::fromLocal8Bit(argv[2]);
    const QString suffix = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    bool saved = Shoot(lot, directory + QStringLiteral("/lot-window%1.png").arg(suffix));
    if (argc > 4) {
        saved = ShootGroups(QString::fromLocal8Bit(argv[4]),
                            directory + QStringLiteral("/lot-window-groups%1.png").arg(suffix),
                            directory + QStringLiteral("/lot-window-run%1.png").arg(suffix)) &&
                saved;
    }
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(DarkPalette());
    saved = Shoot(lot, directory + QStringLiteral("/lot-window-dark%1.png").arg(suffix)) && saved;
    QSettings().clear();
    return saved ? 0 : 1;
}
