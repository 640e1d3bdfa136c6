#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QThread>

#include <atomic>

namespace varlo::lotview
{

// Work that takes as long as a lot file is large, on a thread of its own so
// that the window stays responsive: reading a lot, exporting it, reporting on
// it. Progress comes as signals a few times a second; a Cancel is final, since
// what the work leaves is taken only through the window's check of
// cancelled() once finished() has been emitted; and every fault of the work
// ends as error(), never beyond the thread.
class LotThread : public QThread
{
    Q_OBJECT

public:
    // Final: whatever the work has done, the window takes none of it.
    void cancel() { m_cancelled = true; }
    bool cancelled() const { return m_cancelled; }
    // After finished(): why the work failed, empty when it did not.
    const QString &error() const { return m_error; }

signals:
    void progressed(qint64 bytesRead, qint64 bytesTotal, quint64 rows);

protected:
    explicit LotThread(QObject *parent) : QThread(parent) {}
    // Each derived class calls it first in its destructor, before the members
    // the work uses are gone.
    void stop();
    // The work itself, on the thread; it says why it failed through
    // setError() or by throwing.
    virtual void work() = 0;
    void setError(const QString &error) { m_error = error; }
    // Emits progressed(), at most a few times a second unless `last`.
    void progress(qint64 done, qint64 total, quint64 rows, bool last = false);

private:
    void run() final;

    std::atomic<bool> m_cancelled = false;
    QString m_error;
    QElapsedTimer m_sinceProgress;
};

} // namespace varlo::lotview
