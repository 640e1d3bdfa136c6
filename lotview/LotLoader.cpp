#include "lotview/LotLoader.h"

#include "lot/background.h"
#include "lot/number_text.h"
#include "lot/row_estimate.h"
#include "lotview/LotText.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>

namespace varlo::lotview
{

namespace
{

constexpr std::size_t FingerprintBuffers = 4;

// The hint for a lot most of whose rows are invalid: the first value column
// most of whose cells the other decimal separator would read.
QString SeparatorHint(const LotTable &lot, const lot::LotSummary &summary,
                      const std::optional<Separators> &used)
{
    if (!used || summary.invalid * 2 <= summary.rows)
        return {};
    for (std::size_t column = 0; column < lot.columnCount(); ++column) {
        if (!lot.isInput(column))
            continue;
        std::size_t explained = 0;
        for (std::size_t row = 0; row < lot.rowCount(); ++row)
            explained += lot::OtherSeparatorsRead(lot.cell(row, column), *used) ? 1 : 0;
        if (explained * 2 > lot.rowCount()) {
            return QStringLiteral("Most values of %1 are no numbers with a decimal %2 but would "
                                  "be with a decimal %3: choose File > Decimal separator if the "
                                  "file was written so.")
                .arg(lot.columnNames()[column],
                     used->decimal == u',' ? QStringLiteral("comma") : QStringLiteral("point"),
                     used->decimal == u',' ? QStringLiteral("point") : QStringLiteral("comma"));
        }
    }
    return {};
}

} // namespace

LotLoader::LotLoader(LotSource source, const Band &band, std::optional<double> binWidth,
                     QObject *parent)
    : LotThread(parent), m_source(std::move(source)), m_band(band), m_binWidth(binWidth)
{
}

LotLoader::~LotLoader()
{
    stop();
}

std::shared_ptr<LotTable> LotLoader::takeLot()
{
    if (cancelled())
        return {};
    return std::move(m_lot);
}

void LotLoader::work()
{
    try {
        load();
    } catch (...) {
        m_lot.reset();
        throw;
    }
}

void LotLoader::load()
{
    QString openError;
    const std::unique_ptr<QIODevice> file = m_source.open(openError);
    if (!file) {
        setError(openError);
        return;
    }
    auto lot = std::make_shared<LotTable>();
    lot->source = m_source;
    if (!m_source.isPasted())
        lot->source.path = lot->path = QFileInfo(m_source.path).absoluteFilePath();
    lot->fileName = m_source.name();
    const std::optional<lot::LotSummary> unbanded = readRows(*file, *lot);
    if (!unbanded || cancelled())
        return;
    workOut(*lot, *unbanded);
    if (!cancelled())
        m_lot = std::move(lot);
}

std::optional<lot::LotSummary> LotLoader::readRows(QIODevice &file, LotTable &lot)
{
    const qint64 size = file.size();
    // Cells take fewer bytes in the table than in the file, with their lengths
    // about as many as the delimiters and line ends they replace.
    if (size > 0)
        lot.reserveBytes(std::size_t(size) + std::size_t(size) / 4 + 4096);
    // The bytes read are fingerprinted on a second thread, in the order read:
    // each chunk is read into one of a few buffers, which the fingerprint
    // must have taken before the buffer is read into again.
    QCryptographicHash fingerprint(FingerprintHash);
    std::array<QByteArray, FingerprintBuffers> buffers;
    // Declared after what its jobs use: it waits for them before they go.
    lot::Background fingerprinting;
    LotReading reading([&lot](std::span<const std::string> names) { lot.setHeader(names); },
                       [&lot](const RowResult &row) { lot.append(row); },
                       ReadingOptions(m_source, {}));
    LotText text(m_encoding);
    qint64 done = 0;
    // Set when a fault stops the reading: the rows before it are shown, and
    // the rest of the file is read for its fingerprint alone.
    bool stopped = false;
    // Runs a step of the reading; false when a fault leaves nothing to show.
    const auto step = [&](const auto &work) {
        try {
            work();
            return true;
        } catch (const lot::LotHeaderError &error) {
            setError(QString::fromStdString(error.what()));
            m_headerRefused = true;
            return false;
        } catch (const lot::LotError &error) {
            setError(QString::fromStdString(error.what()));
            stopped = true;
            return reading.hasHeader();
        }
    };
    for (std::size_t chunks = 0;; ++chunks) {
        if (cancelled())
            return std::nullopt;
        while (fingerprinting.pending() >= FingerprintBuffers)
            fingerprinting.waitOldest();
        QByteArray &chunk = buffers[chunks % FingerprintBuffers];
        chunk.resize(qsizetype(lot::ReadChunkBytes));
        const qint64 got = file.read(chunk.data(), chunk.size());
        if (got < 0) {
            setError(file.errorString());
            return std::nullopt;
        }
        if (got == 0)
            break;
        const std::string_view bytes(chunk.constData(), std::size_t(got));
        fingerprinting.start([&fingerprint, view = QByteArrayView(chunk.constData(), got)] {
            fingerprint.addData(view);
        });
        if (done == 0 && got < size)
            lot.reserveRows(lot::EstimatedRows(bytes, std::uint64_t(size)));
        done += got;
        if (!stopped && !step([&] { reading.feed(text.decode(bytes)); }))
            return std::nullopt;
        progress(done, size, lot.rowCount());
    }
    if (!stopped && !step([&] {
            reading.feed(text.finish());
            reading.finish();
        }))
        return std::nullopt;
    if (!reading.hasHeader()) {
        setError(QStringLiteral("no header row"));
        return std::nullopt;
    }
    while (fingerprinting.pending() > 0)
        fingerprinting.waitOldest();
    lot.fingerprint = fingerprint.result();
    lot.takeNotes(reading.summary());
    lot.separators = reading.separators();
    m_readAsWindows1252 = text.readAsWindows1252();
    m_separatorHint = SeparatorHint(lot, reading.summary(), reading.separators());
    if (stopped)
        lot.stoppedBy = error();
    progress(done, size, lot.rowCount(), true);
    return reading.summary();
}

void LotLoader::workOut(const LotTable &lot, const lot::LotSummary &unbanded)
{
    const std::optional<lot::DensityRange> range = m_band.range();
    m_bins = lot::MakeLotBins(lot.densityTenths(), m_binWidth, range ? &*range : nullptr);
    if (cancelled())
        return;
    // Without a band, the reading's own summary is the lot's: one pass over
    // a million rows fewer.
    m_summary = m_band.range() ? lot.summary(m_band) : unbanded;
    m_fileOrder = LotModel::FileOrder(lot.rowCount());
}

} // namespace varlo::lotview
