#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace varlo
{

// Reads a picture of the program's artwork (a resource path such as
// ":/assets/banner.jpg") in the format its suffix names and no other. Qt's
// default guessing asks every image-format plugin installed whether it reads
// the format, loading each one, before it uses its own reader for a format it
// has built in; the artwork's formats are known, so that cost is not paid.
// A missing or unreadable file gives a null image.
QImage ReadArtwork(const QString &path);

// The size of that picture, from its header alone; invalid when unreadable.
QSize ArtworkSize(const QString &path);

// The file of the same picture drawn at twice the size in pixels, by Qt's own
// naming of high-density images: "name@2x.suffix" beside "name.suffix".
QString HighDensityArtworkPath(const QString &path);

// A high-density copy of a picture that is read from its file only when first
// needed: most screens never draw it, and it holds four times the pixels.
class LazyHighDensityImage
{
public:
    // Forgets any image read or set before; the file is not read here.
    void setPath(const QString &path);
    void setImage(const QImage &image);

    // The image, read from its file on the first call after setPath(); null
    // when there is none or it cannot be read (which is tried once only).
    const QImage &image() const;

private:
    mutable QString m_path;
    mutable QImage m_image;
};

} // namespace varlo
