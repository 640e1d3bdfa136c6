#pragma once

// The one place the lot window meets the lot reading it shares with
// varlo-density: a file's bytes in, one result per row out, and the options
// the command would use for the same file and band.

#include "lot/lot.h"
#include "lotview/LotSource.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace varlo::lotview
{

// What a row gives before any band is applied. As wide as a word, so that the
// table's rows can keep it in a bit-field beside their place in the store on
// every compiler's layout.
enum class RowKind : std::uint64_t { Ok, NoResult, Invalid, Overflow };

// One row as it is handed on; the texts it points to last until the handler
// returns.
struct RowResult {
    std::span<const std::string_view> cells; // the file's own columns, as wide as the header
    RowKind kind = RowKind::Invalid;
    double shown = 0.0;      // the density as its one-decimal text reads
    double density = 0.0;    // the density before it is shown, as the statistics take it
    std::string_view reason; // the status text of a row without a density
};

// The acceptance band as the window's two fields give it; a bound that is
// absent leaves that side open.
struct Band {
    std::optional<double> low;
    std::optional<double> high;

    std::optional<lot::DensityRange> range() const;
    friend bool operator==(const Band &, const Band &) = default;
};

// The options varlo-density takes for this band and a file read with its
// defaults.
lot::LotOptions CommandOptions(const Band &band);
// The options for reading `source` in `band`: a file's as the command's
// defaults, pasted text tab-delimited, and the decimal separator and
// column names chosen.
lot::LotOptions ReadingOptions(const LotSource &source, const Band &band);

// The status the command gives a row of `kind` whose shown density is
// `shown`, in `band`.
lot::RowStatus StatusIn(RowKind kind, double shown, const Band &band);
// Of a row out of `band`: whether it lies above the band rather than below.
bool AboveBand(double shown, const Band &band);

// Feeds a lot's bytes through the command's own reading and hands on the
// header and then each row, as the command checks it without a band.
class LotReading
{
public:
    using HeaderHandler = std::function<void(std::span<const std::string> names)>;
    using RowHandler = std::function<void(const RowResult &row)>;

    LotReading(HeaderHandler onHeader, RowHandler onRow,
               const lot::LotOptions &options = CommandOptions({}));

    // Throw lot::LotError (a lot::LotHeaderError at the header) for
    // input the command cannot read on from; the rows before it have been
    // handed on.
    void feed(std::string_view bytes);
    void finish();
    bool hasHeader() const { return m_lot.hasHeader(); }
    // Blank lines skipped, which the command's summary counts.
    std::uint64_t blankLines() const { return m_lot.summary().blankLines; }
    // The command's summary of the rows handed on, without a band.
    const lot::LotSummary &summary() const { return m_lot.summary(); }
    // The separators the values were read with, once known.
    std::optional<Separators> separators() const { return m_lot.separators(); }

private:
    void row(const lot::LotRow &row);

    HeaderHandler m_onHeader;
    RowHandler m_onRow;
    lot::DensityLot m_lot;
    std::size_t m_width = 0;
    std::vector<std::string_view> m_cells;
};

// What tells whether a lot file still holds the bytes it was loaded from:
// BLAKE2b, which Qt works out several times faster than SHA-256, so that
// loading a large lot can afford it. The SHA-256 the report shows is worked
// out only for the report, from a reading whose fingerprint matches.
inline constexpr QCryptographicHash::Algorithm FingerprintHash = QCryptographicHash::Blake2b_256;

// What a reading of a lot's bytes reports as it goes: the bytes read so far
// and in all (0 when unknown); false to stop it.
using ReadProgress = std::function<bool(qint64 done, qint64 total)>;

// Writes what varlo-density writes for the lot from `source` in `band` (for
// pasted text, with --delimiter tab): its whole output through `out`. Returns an error message, or
// empty on success. `expectedFingerprint`, when given, must match the bytes read; otherwise the
// file has changed since it was loaded and an error says so. After an error, what went through
// `out` is to be thrown away; likewise after `progress` stopped the reading.
QString WriteCommandOutput(const LotSource &source, const Band &band,
                           const std::function<bool(std::string_view)> &out,
                           const QByteArray &expectedFingerprint = {},
                           const ReadProgress &progress = {});

// The SHA-256 of the lot's bytes into `sha256`, if they still give
// `fingerprint`. Returns an error message, or empty on success.
QString FileSha256(const LotSource &source, const QByteArray &fingerprint, QByteArray &sha256,
                   const ReadProgress &progress = {});

// A density, or a number of g/dm3 beside it, as the window shows it: one
// decimal, in the user's separators.
QString DensityText(double value);

} // namespace varlo::lotview
