#pragma once

#include "lotview/LotThread.h"

// moc cannot parse the standard library headers these bring.
#ifndef Q_MOC_RUN
#include "lotview/LotReading.h"
#endif

#include <functional>

class QWidget;

namespace varlo::lotview
{

// Reads a lot's file through again for an export or a report, on a thread of
// its own as the loading does. What the reading leaves (a target file written,
// a hash) is the caller's to take or drop once finished() has been emitted,
// and dropped after a Cancel, wherever the reading was.
class LotExport final : public LotThread
{
    Q_OBJECT

public:
    // The reading: it gets a progress it is to report to as it goes and that
    // says when to stop; it returns an error message, or empty.
    using Reading = std::function<QString(const ReadProgress &progress)>;

    explicit LotExport(Reading reading, QObject *parent = nullptr);
    ~LotExport() override;

    // Runs the reading while the caller waits in an event loop of its own,
    // with a progress dialog and its Cancel over `window` once the reading
    // takes a while, if the window is shown (a report from the command line
    // has none). Returns the reading's error, or empty; see cancelled().
    QString runOver(QWidget &window, const QString &label);

private:
    void work() override;

    Reading m_reading;
};

} // namespace varlo::lotview
