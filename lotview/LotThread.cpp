#include "lotview/LotThread.h"

#include <exception>
#include <new>

namespace varlo::lotview
{

namespace
{

constexpr qint64 ProgressInterval = 100; // ms

} // namespace

void LotThread::stop()
{
    cancel();
    wait();
}

void LotThread::progress(qint64 done, qint64 total, quint64 rows, bool last)
{
    if (!last && m_sinceProgress.isValid() && m_sinceProgress.elapsed() < ProgressInterval)
        return;
    emit progressed(done, total, rows);
    m_sinceProgress.start();
}

void LotThread::run()
{
    // Whatever goes wrong becomes the window's message: an exception that
    // left this thread would end the whole program.
    m_sinceProgress.start();
    try {
        work();
        return;
    } catch (const std::bad_alloc &) {
        m_error = QStringLiteral("the lot does not fit in memory");
    } catch (const std::exception &error) {
        m_error = QStringLiteral("an unexpected fault: %1").arg(QString::fromUtf8(error.what()));
    } catch (...) {
        m_error = QStringLiteral("an unexpected fault");
    }
}

} // namespace varlo::lotview
