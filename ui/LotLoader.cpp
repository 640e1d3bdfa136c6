#include "ui/LotLoader.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <new>
#include <thread>

namespace varlo::lotview
{

namespace
{

constexpr qint64 ReadChunk = 256 * 1024;
constexpr qint64 HashChunk = 1024 * 1024;
constexpr qint64 ProgressInterval = 100; // ms

} // namespace

LotLoader::LotLoader(QString path, const Band &band, std::optional<double> binWidth,
                     QObject *parent)
    : QThread(parent), m_path(std::move(path)), m_band(band), m_binWidth(binWidth)
{
}

LotLoader::~LotLoader()
{
    cancel();
    wait();
}

void LotLoader::run()
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = file.errorString();
        return;
    }
    auto lot = std::make_shared<LotTable>();
    lot->path = QFileInfo(m_path).absoluteFilePath();
    lot->fileName = QFileInfo(m_path).fileName();
    const qint64 size = file.size();
    // Cells take fewer bytes in the table than in the file, with their lengths
    // about as many as the delimiters and line ends they replace.
    if (size > 0)
        lot->reserveBytes(std::size_t(size) + std::size_t(size) / 4 + 4096);
    // The file's SHA-256 on a thread of its own, beside the reading: Qt's
    // hash alone takes about as long as the command needs for the whole lot.
    QByteArray digest;
    std::jthread hasher([this, &digest] {
        QFile again(m_path);
        if (!again.open(QIODevice::ReadOnly))
            return;
        QCryptographicHash hash(QCryptographicHash::Sha256);
        QByteArray block(HashChunk, Qt::Uninitialized);
        for (;;) {
            if (m_cancelled)
                return;
            const qint64 got = again.read(block.data(), HashChunk);
            if (got < 0)
                return;
            if (got == 0)
                break;
            hash.addData(QByteArrayView(block.constData(), got));
        }
        digest = hash.result();
    });
    LotReading reading([&lot](std::span<const std::string_view> names) { lot->setHeader(names); },
                       [&lot](const RowResult &row) { lot->append(row); });
    QElapsedTimer sinceProgress;
    sinceProgress.start();
    qint64 done = 0;
    QByteArray chunk(ReadChunk, Qt::Uninitialized);
    try {
        for (;;) {
            if (m_cancelled)
                return;
            const qint64 got = file.read(chunk.data(), ReadChunk);
            if (got < 0) {
                m_error = file.errorString();
                return;
            }
            if (got == 0)
                break;
            if (done == 0 && got < size) {
                // The rows of the first chunk tell about how many the file
                // holds; a tenth more spares the growing that a guess a
                // little short would cost, and untouched room takes no pages.
                const auto lines = std::count(chunk.constData(), chunk.constData() + got, '\n');
                if (lines > 0)
                    lot->reserveRows(std::size_t(double(size) / double(got) * double(lines) * 1.1));
            }
            done += got;
            reading.feed(std::string_view(chunk.constData(), std::size_t(got)));
            if (sinceProgress.elapsed() >= ProgressInterval) {
                emit progressed(done, size, lot->rowCount());
                sinceProgress.restart();
            }
        }
        reading.finish();
    } catch (const density::LotHeaderError &error) {
        m_error = QString::fromStdString(error.what());
        return;
    } catch (const density::LotError &error) {
        // The rows before the fault are shown, with what stopped the reading.
        m_error = QString::fromStdString(error.what());
        if (!reading.hasHeader())
            return;
    } catch (const std::bad_alloc &) {
        m_error = QStringLiteral("the lot does not fit in memory");
        return;
    }
    if (!reading.hasHeader()) {
        m_error = QStringLiteral("no header row");
        return;
    }
    hasher.join();
    if (digest.isEmpty()) {
        m_error = QStringLiteral("the file could not be read a second time for its SHA-256");
        return;
    }
    lot->sha256 = digest;
    lot->blankLines = reading.blankLines();
    lot->densities.reserve(lot->rowCount());
    for (std::size_t i = 0; i < lot->rowCount(); ++i) {
        if (lot->row(i).kind == RowKind::Ok)
            lot->densities.push_back(lot->row(i).shown);
    }
    m_bins = MakeBins(lot->densities, m_binWidth);
    // Without a band, the reading's own summary is the lot's: one pass over
    // a million rows fewer.
    m_summary = m_band.range() ? lot->summary(m_band) : reading.summary();
    emit progressed(done, size, lot->rowCount());
    m_lot = std::move(lot);
}

} // namespace varlo::lotview
