/*
 * Writes the model's rows through a TargetFile, which is committed only after every write
 * succeeded and cancelled when one fails.
 */
#include "lotview/ViewExport.h"

#include "lotview/LotModel.h"
#include "output/TargetFile.h"

#include <numeric>
#include <vector>

namespace varlo::lotview
{

QString WriteViewCsv(const LotModel &model, const QString &path)
{
    if (!model.lot())
        return QStringLiteral("no lot is loaded");
    output::TargetFile target(path);
    if (!target.open())
        return target.error();
    // Row numbers of the model as shown, so three rows give 0, 1, 2 in the table's order.
    std::vector<int> rows(std::size_t(model.rowCount()));
    std::iota(rows.begin(), rows.end(), 0);
    if (!model.writeCsv(rows, [&target](std::string_view bytes) { return target.write(bytes); })) {
        const QString reason = target.error();
        target.cancel();
        return reason;
    }
    if (!target.commit())
        return target.error();
    return {};
}

} // namespace varlo::lotview
