/*
 * Gives a reading function a thread of its own and lets the caller wait for it. runOver() starts
 * the thread and stays in a local event loop while work() calls the reading there. Progress
 * reaches the dialog as a signal, and a Cancel reaches the reading as the return value of its next
 * progress report.
 */
#include "lotview/LotExport.h"

#include <QEventLoop>
#include <QProgressDialog>

#include <algorithm>
#include <memory>

namespace varlo::lotview
{

LotExport::LotExport(Reading reading, QObject *parent)
    : LotThread(parent), m_reading(std::move(reading))
{
}

LotExport::~LotExport()
{
    // The thread is stopped here, while m_reading, which work() is calling, still exists.
    stop();
}

QString LotExport::runOver(QWidget &window, const QString &label)
{
    std::unique_ptr<QProgressDialog> dialog;
    if (window.isVisible()) {
        dialog =
            std::make_unique<QProgressDialog>(label, QStringLiteral("Cancel"), 0, 1000, &window);
        dialog->setWindowModality(Qt::WindowModal);
        dialog->setMinimumDuration(500);
        dialog->setAutoReset(false);
        dialog->setAutoClose(false);
        dialog->setValue(0); // from which the delay counts
        connect(dialog.get(), &QProgressDialog::canceled, this, &LotThread::cancel);
        connect(this, &LotThread::progressed, dialog.get(),
                [bar = dialog.get()](qint64 done, qint64 total, quint64) {
                    // A total of 0 would divide by zero. 512 of 2048 gives 250; the cap of 999
                    // keeps the bar short of its end until the dialog goes.
                    if (total > 0)
                        bar->setValue(int(std::min<qint64>(999, done * 1000 / total)));
                });
    }
    QEventLoop loop;
    // Connected before start(), so that even a very short reading ends the loop.
    connect(this, &QThread::finished, &loop, &QEventLoop::quit);
    start();
    loop.exec();
    // The loop also ends when the application quits; the reading is then
    // dropped as after a Cancel.
    if (!isFinished())
        stop();
    return error();
}

void LotExport::work()
{
    setError(m_reading([this](qint64 done, qint64 total) {
        progress(done, total, 0, done == total);
        return !cancelled();
    }));
}

} // namespace varlo::lotview
