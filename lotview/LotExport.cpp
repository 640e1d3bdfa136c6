#include "lotview/LotExport.h"

namespace varlo::lotview
{

LotExport::LotExport(Reading reading, QObject *parent)
    : LotThread(parent), m_reading(std::move(reading))
{
}

LotExport::~LotExport()
{
    stop();
}

void LotExport::work()
{
    setError(m_reading([this](qint64 done, qint64 total) {
        progress(done, total, 0, done == total);
        return !cancelled();
    }));
}

} // namespace varlo::lotview
