#pragma once

// moc cannot parse the standard library headers these bring.
#ifndef Q_MOC_RUN
#include "lot/histogram_bins.h"
#include "lotview/LotModel.h"
#include "lotview/LotSource.h"
#include "lotview/LotTable.h"
#endif

#include "lotview/LotThread.h"

#include <QString>

#include <memory>
#include <optional>

namespace varlo::lotview
{

// Reads a lot file on a thread of its own; the result is taken once
// finished() has been emitted.
class LotLoader final : public LotThread
{
    Q_OBJECT

public:
    // Besides reading, works out the summary in `band` and the histogram's
    // bins of `binWidth` tenths (or from the data), so the window has nothing
    // long left to do.
    LotLoader(LotSource source, const Band &band, std::optional<double> binWidth,
              QObject *parent = nullptr);
    LotLoader(const QString &path, const Band &band, std::optional<double> binWidth,
              QObject *parent = nullptr)
        : LotLoader(LotSource::file(path), band, binWidth, parent)
    {
    }
    ~LotLoader() override;

    // The text's encoding as QStringDecoder names it; empty for automatic
    // (LotText). Before start().
    void setEncoding(const QByteArray &encoding) { m_encoding = encoding; }
    // After finished(): whether text that is not UTF-8 was read as
    // Windows-1252.
    bool readAsWindows1252() const { return m_readAsWindows1252; }
    // After finished(): a sentence saying which column's values mostly fail
    // where the other decimal separator would read them; empty otherwise.
    const QString &separatorHint() const { return m_separatorHint; }
    // After finished(): whether the header was refused (nothing was read).
    bool headerRefused() const { return m_headerRefused; }

    // After finished(): the lot, or empty with error() saying why (or with
    // cancelled() when the user stopped it, wherever the reading was). A lot
    // with an error holds the rows before the fault that stopped the reading.
    std::shared_ptr<LotTable> takeLot();
    const QString &path() const { return m_source.path; }
    const LotSource &source() const { return m_source; }
    const Band &band() const { return m_band; }
    const lot::LotSummary &summary() const { return m_summary; }
    const std::optional<double> &binWidth() const { return m_binWidth; }
    const lot::Bins &bins() const { return m_bins; }
    // After finished(): the lot's rows in file order, for LotModel::setLot().
    LotModel::RowOrder takeFileOrder() { return std::move(m_fileOrder); }

private:
    void work() override;
    void load();
    // Reads the file into `lot`, fingerprinted; the reading's own summary
    // (without a band) when there is a lot to show, and empty otherwise.
    std::optional<lot::LotSummary> readRows(QIODevice &file, LotTable &lot);
    // What the window would otherwise work out itself for the lot read.
    void workOut(const LotTable &lot, const lot::LotSummary &unbanded);

    LotSource m_source;
    QByteArray m_encoding;
    bool m_readAsWindows1252 = false;
    QString m_separatorHint;
    bool m_headerRefused = false;
    Band m_band;
    std::optional<double> m_binWidth;
    lot::LotSummary m_summary;
    lot::Bins m_bins;
    LotModel::RowOrder m_fileOrder;
    std::shared_ptr<LotTable> m_lot;
};

} // namespace varlo::lotview
