/*
 * Turns the bytes of a lot into row results, and can read the same bytes again to reproduce the
 * command's output or work out a digest. LotReading wraps a DensityLot, whose callbacks pass on
 * the header and then the rows, each reduced to a kind and its values. The band is applied to
 * those afterwards by StatusIn and AboveBand, so changing it needs no new reading. The repeat
 * readings go through ReadChecked, which compares the fingerprint after the last byte, so their
 * results count only once an empty message comes back.
 */
#include "lotview/LotReading.h"

#include "regional/FieldSeparators.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <new>

namespace varlo::lotview
{

namespace
{

using lot::RowStatus;

// The kind leaves the band out: a row out of range has a density like an ok one, so both become Ok
// here, and StatusIn tells them apart again for whatever band is set.
RowKind KindOf(RowStatus status)
{
    switch (status) {
    case RowStatus::Ok:
    case RowStatus::OutOfRange:
        return RowKind::Ok;
    case RowStatus::NoResult:
        return RowKind::NoResult;
    case RowStatus::Overflow:
        return RowKind::Overflow;
    case RowStatus::Invalid:
        break;
    }
    return RowKind::Invalid;
}

} // namespace

std::optional<lot::DensityRange> Band::range() const
{
    // Without either bound there is no range at all, which StatusIn and AboveBand take as no band;
    // with one bound, the other side keeps the value DensityRange starts with.
    if (!low && !high)
        return std::nullopt;
    lot::DensityRange range;
    if (low)
        range.low = *low;
    if (high)
        range.high = *high;
    return range;
}

lot::LotOptions CommandOptions(const Band &band)
{
    // The file decides its separators and delimiter, as for the command
    // without options.
    return lot::LotOptions{std::nullopt, std::nullopt, band.range()};
}

lot::LotOptions ReadingOptions(const LotSource &source, const Band &band)
{
    // The band comes from the command's options; the three fields below are then replaced by what
    // the source says.
    lot::LotOptions options = CommandOptions(band);
    options.delimiter = source.delimiter();
    options.separators = source.separators;
    options.columnNames = source.columnNames;
    return options;
}

RowStatus StatusIn(RowKind kind, double shown, const Band &band)
{
    switch (kind) {
    case RowKind::Ok: {
        const std::optional<lot::DensityRange> range = band.range();
        // The band judges the shown value, so the status agrees with the one-decimal number the
        // user reads, not with the digits behind it.
        return range && !range->holds(shown) ? RowStatus::OutOfRange : RowStatus::Ok;
    }
    case RowKind::NoResult:
        return RowStatus::NoResult;
    case RowKind::Overflow:
        return RowStatus::Overflow;
    case RowKind::Invalid:
        break;
    }
    return RowStatus::Invalid;
}

bool AboveBand(double shown, const Band &band)
{
    const std::optional<lot::DensityRange> range = band.range();
    return range && range->side(shown) == lot::BandSide::Above;
}

// Both callbacks hold this, so the object must stay where it was constructed for as long as bytes
// are fed to it.
LotReading::LotReading(HeaderHandler onHeader, RowHandler onRow, const lot::LotOptions &options)
    : m_onHeader(std::move(onHeader)), m_onRow(std::move(onRow)),
      // Without an output: the window wants the rows, not the command's text.
      m_lot(options, {}, [this](const lot::LotRow &row) { this->row(row); })
{
    m_lot.onHeader([this](const lot::LotColumns &columns) {
        m_width = columns.width();
        m_onHeader(columns.names());
    });
}

void LotReading::feed(std::string_view bytes)
{
    m_lot.feed(bytes);
}

void LotReading::finish()
{
    m_lot.finish();
}

void LotReading::row(const lot::LotRow &row)
{
    RowResult result;
    // Handlers can index the cells by header column whatever the row's length. With a header of 5
    // names, a row of 7 cells hands on its first 5, and a row of 3 is filled up with 2 empty ones.
    if (row.cells.size() >= m_width) {
        result.cells = row.cells.first(m_width);
    } else {
        m_cells.assign(m_width, std::string_view{});
        std::ranges::copy(row.cells, m_cells.begin());
        result.cells = m_cells;
    }
    result.kind = KindOf(row.status);
    if (result.kind == RowKind::Ok) {
        result.shown = row.shownValue;
        result.density = row.densityValue;
    } else {
        result.reason = row.statusText;
    }
    m_onRow(result);
}

namespace
{

QString ChangedFileMessage()
{
    return QStringLiteral("the lot file has changed since it was loaded; load it again");
}

// Reads the file at `path` through, chunk by chunk, into `take`; then checks
// its bytes against `fingerprint` when one is given. Returns an error message,
// or empty on success; `take` returns an error message to stop, and so does
// `progress` by returning false.
QString ReadChecked(const LotSource &source, const QByteArray &fingerprint,
                    const std::function<QString(QByteArrayView)> &take,
                    const ReadProgress &progress)
{
    QString openError;
    const std::unique_ptr<QIODevice> device = source.open(openError);
    // Said of the lot file, lest a missing lot read as a wrong destination.
    if (!device) {
        return QStringLiteral("the lot file %1 can no longer be read (%2); load it again")
            .arg(QDir::toNativeSeparators(source.name()), openError);
    }
    QIODevice &file = *device;
    QCryptographicHash hash(FingerprintHash);
    QByteArray chunk(qsizetype(lot::ReadChunkBytes), Qt::Uninitialized);
    const qint64 total = file.size();
    qint64 done = 0;
    for (;;) {
        // Asked before every read, also the one that finds the end, so the last call reports all
        // the bytes read and can still cancel.
        if (progress && !progress(done, total))
            return QStringLiteral("cancelled");
        const qint64 got = file.read(chunk.data(), chunk.size());
        if (got < 0)
            return QStringLiteral("the lot file %1 can no longer be read (%2); load it again")
                .arg(QDir::toNativeSeparators(source.name()), file.errorString());
        if (got == 0)
            break;
        done += got;
        const QByteArrayView bytes(chunk.constData(), got);
        if (!fingerprint.isEmpty())
            hash.addData(bytes);
        // The bytes are taken before the fingerprint can be checked, so an error from take hides
        // that the file has changed.
        if (QString error = take(bytes); !error.isEmpty())
            return error;
    }
    if (!fingerprint.isEmpty() && hash.result() != fingerprint)
        return ChangedFileMessage();
    return {};
}

} // namespace

QString WriteCommandOutput(const LotSource &source, const Band &band,
                           const std::function<bool(std::string_view)> &out,
                           const QByteArray &expectedFingerprint, const ReadProgress &progress)
{
    bool written = true;
    // After the first refusal out is not called again, though the lot may still produce text from
    // the chunk in hand.
    lot::DensityLot lot(ReadingOptions(source, band),
                        [&](std::string_view bytes) { written = written && out(bytes); });
    const QString notWritten = QStringLiteral("the file could not be written");
    try {
        const QString error = ReadChecked(
            source, expectedFingerprint,
            [&](QByteArrayView bytes) -> QString {
                lot.feed(std::string_view(bytes.data(), std::size_t(bytes.size())));
                return written ? QString() : notWritten;
            },
            progress);
        if (!error.isEmpty())
            return error;
        // Reached only when all bytes were read and the fingerprint, if given, matched. Finishing
        // can still write or throw, hence its place inside the try and the second look at written
        // below.
        lot.finish();
    } catch (const lot::LotError &error) {
        return QString::fromStdString(error.what());
    } catch (const std::bad_alloc &) {
        return QStringLiteral("a row does not fit in memory");
    }
    return written ? QString() : notWritten;
}

QString FileSha256(const LotSource &source, const QByteArray &fingerprint, QByteArray &sha256,
                   const ReadProgress &progress)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const QString error = ReadChecked(
        source, fingerprint,
        [&hash](QByteArrayView bytes) {
            hash.addData(bytes);
            return QString();
        },
        progress);
    if (!error.isEmpty())
        return error;
    // Set on success alone; after an error the caller's value is untouched.
    sha256 = hash.result();
    return {};
}

QString DensityText(double value)
{
    return QString::fromStdU16String(WriteNumberValue(value, 1, CurrentSeparators()));
}

} // namespace varlo::lotview
