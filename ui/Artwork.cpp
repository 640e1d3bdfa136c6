#include "ui/Artwork.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace varlo
{

QImage ReadArtwork(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QImage();
    QImageReader reader(&file, QFileInfo(path).suffix().toLower().toLatin1());
    reader.setAutoDetectImageFormat(false);
    return reader.read();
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
