#include "ui/Artwork.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <utility>

namespace varlo
{

namespace
{

// `read` given a reader of the file at `path` that knows the format its suffix
// names and no other; an empty result when the file cannot be opened.
template <typename Read> auto WithArtworkReader(const QString &path, Read read)
{
    using Result = decltype(read(std::declval<QImageReader &>()));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Result();
    QImageReader reader(&file, QFileInfo(path).suffix().toLower().toLatin1());
    reader.setAutoDetectImageFormat(false);
    return read(reader);
}

} // namespace

QImage ReadArtwork(const QString &path)
{
    return WithArtworkReader(path, [](QImageReader &reader) { return reader.read(); });
}

QSize ArtworkSize(const QString &path)
{
    return WithArtworkReader(path, [](QImageReader &reader) { return reader.size(); });
}

QString HighDensityArtworkPath(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.isEmpty())
        return path + QStringLiteral("@2x");
    return path.chopped(suffix.size() + 1) + QStringLiteral("@2x.") + suffix;
}

void LazyHighDensityImage::setPath(const QString &path)
{
    m_path = path;
    m_image = QImage();
}

void LazyHighDensityImage::setImage(const QImage &image)
{
    m_path.clear();
    m_image = image;
}

const QImage &LazyHighDensityImage::image() const
{
    if (!m_path.isEmpty()) {
        m_image = ReadArtwork(m_path);
        m_path.clear();
    }
    return m_image;
}

} // namespace varlo
