// Opens a lot in the lot window and reports, on standard output, how long the
// window took to read it, fill its table and draw its histogram, and the
// longest time the event loop went without turning meanwhile. With
// --group-by, the Groups and run dock is shown, the lot grouped by those one
// or two columns and the run chart worked out and drawn too before the window
// counts as drawn: chosen once the lot is shown, as by a user who then opens
// the dock; with --grouped, a window grouped so with the run in sight (by a
// small lot of the same columns opened first) that the lot is opened into.
//   lot_window_probe LOT.csv [--group-by|--grouped COLUMN[,COLUMN]]

#include "lotview/GroupView.h"
#include "lotview/Lot.h"
#include "lotview/RunChart.h"
#include "lotview/RunView.h"
#include "lotview/ViewExport.h"

#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryFile>
#include <QTimer>

#include <cstdio>
#include <optional>

int main(int argc, char *argv[])
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    QStringList groupBy;
    bool groupedBefore = false;
    if (arguments.size() == 4 && (arguments[2] == QLatin1String("--group-by") ||
                                  arguments[2] == QLatin1String("--grouped"))) {
        groupBy = arguments[3].split(u',');
        groupedBefore = arguments[2] == QLatin1String("--grouped");
    }
    if ((arguments.size() != 2 && groupBy.isEmpty()) || groupBy.size() > 2) {
        std::fprintf(stderr,
                     "usage: lot_window_probe LOT.csv [--group-by|--grouped COLUMN[,COLUMN]]\n");
        return 2;
    }
    QCoreApplication::setOrganizationName(QStringLiteral("varlo-lot-window-probe"));

    // A timer that should turn every 5 ms: the longest gap between its turns
    // is the longest the window stopped answering.
    QElapsedTimer sinceTick;
    qint64 longestStall = 0;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout,
                     [&] { longestStall = std::max(longestStall, sinceTick.restart()); });

    varlo::lotview::TLotForm window;
    window.resize(1100, 760);
    window.show();
    const auto showRun = [&window] {
        auto *dock = window.findChild<QDockWidget *>(QStringLiteral("groupDock"));
        qobject_cast<QTabWidget *>(dock->widget())->setCurrentWidget(window.runView());
        dock->show();
    };
    if (groupedBefore) {
        // The lot's header and first rows, opened and grouped first: the
        // grouping and the dock stay for the lot opened next.
        QFile lot(arguments[1]);
        QTemporaryFile small(QDir::temp().filePath(QStringLiteral("probe-XXXXXX.csv")));
        if (!lot.open(QIODevice::ReadOnly) || !small.open()) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(arguments[1]));
            return 1;
        }
        for (int line = 0; line < 50 && !lot.atEnd(); ++line)
            small.write(lot.readLine());
        small.close();
        std::optional<bool> opened;
        const QMetaObject::Connection once =
            QObject::connect(&window, &varlo::lotview::TLotForm::loadFinished,
                             [&](bool success) { opened = success; });
        window.openFile(small.fileName());
        while (!opened)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QObject::disconnect(once);
        if (!*opened) {
            std::fprintf(stderr, "the first rows of %s could not be read\n",
                         qPrintable(arguments[1]));
            return 1;
        }
        showRun();
        if (!window.groupView()->groupBy(groupBy.front(), groupBy.value(1))) {
            std::fprintf(stderr, "no column to group by: %s\n", qPrintable(groupBy.join(',')));
            return 1;
        }
    }
    qint64 loaded = -1;
    qint64 readingStall = 0;
    qint64 showing = 0;
    bool ok = false;
    QObject::connect(&window, &varlo::lotview::TLotForm::loadFinished, [&](bool success) {
        ok = success;
        if (!ok) {
            QTimer::singleShot(0, &app, &QCoreApplication::quit);
            return;
        }
        loaded = sinceStart.elapsed();
        // The ticks that came while the thread read; the tick now due waits
        // for the step that shows the lot.
        readingStall = longestStall;
        showing = sinceTick.elapsed();
        if (groupedBefore) {
            if (window.groupView()->grouping() != groupBy) {
                std::fprintf(stderr, "the grouping did not stay for the next lot\n");
                ok = false;
            }
        } else if (!groupBy.isEmpty()) {
            // The dock as a user keeps it, the run in sight: a large lot's
            // run is worked out aside while the groups are counted.
            showRun();
            window.runChart()->refresh();
            if (!window.groupView()->groupBy(groupBy.front(), groupBy.value(1))) {
                std::fprintf(stderr, "no column to group by: %s\n", qPrintable(groupBy.join(',')));
                ok = false;
            }
        }
        // The run waited for, as a user waits to see it.
        while (!groupBy.isEmpty() && !window.runChart()->ready())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // Everything on screen drawn once: the visible rows and the histogram.
        window.grab();
        if (qEnvironmentVariableIsSet("VARLO_PROBE_DETAIL")) {
            QElapsedTimer again;
            again.start();
            window.grab();
            std::fprintf(stderr, "first drawing %lld ms, second %lld ms\n",
                         static_cast<long long>(sinceStart.elapsed() - loaded),
                         static_cast<long long>(again.elapsed()));
        }
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
    });
    QTimer::singleShot(0, [&] {
        sinceTick.start();
        ticker.start();
        window.openFile(arguments[1]);
    });
    app.exec();
    // While reading, and then the step that shows the lot: the table's reset,
    // the summary and the histogram (its first drawing follows, drawn_ms).
    std::printf("rows %lld loaded_ms %lld drawn_ms %lld reading_stall_ms %lld showing_ms %lld\n",
                static_cast<long long>(window.model()->rowCount()), static_cast<long long>(loaded),
                static_cast<long long>(sinceStart.elapsed()), static_cast<long long>(readingStall),
                static_cast<long long>(std::max(longestStall, sinceTick.elapsed())));
    // With VARLO_PROBE_DETAIL, the working steps on the lot read: sorting by
    // a column of numbers, by text, by the density and by two columns, and
    // the view's export.
    if (ok && qEnvironmentVariableIsSet("VARLO_PROBE_DETAIL")) {
        varlo::lotview::LotModel &model = *window.model();
        const auto timed = [](const char *what, const auto &step) {
            QElapsedTimer timer;
            timer.start();
            step();
            std::fprintf(stderr, "%s %lld ms\n", what, static_cast<long long>(timer.elapsed()));
        };
        timed("sort_numbers", [&] { model.sort(2, Qt::AscendingOrder); });
        timed("sort_text", [&] { model.sort(0, Qt::DescendingOrder); });
        timed("sort_density_after_text", [&] { model.sort(model.densityColumn()); });
        timed("file_order", [&] { model.sort(-1); });
        const QString view = QDir::temp().filePath(QStringLiteral("lot_window_probe_view.csv"));
        timed("export_view", [&] { varlo::lotview::WriteViewCsv(model, view); });
        QFile::remove(view);
    }
    return ok ? 0 : 1;
}
