#include "ui/PictureBox.h"

#include "calc/extended.h"
#include "ui/ErrorReport.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPaintEvent>
#include <QPainter>

namespace varlo
{

namespace
{

// A picture box is a picture to assistive technology (Qt would call it a client
// area); its accessible name, set in the layout, says what it shows.
QAccessibleInterface *PictureBoxAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String(PictureBox::staticMetaObject.className()) &&
        object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Graphic);
    return nullptr;
}

// trunc of a non-negative extended value that fits an int.
int Truncated(Extended value)
{
    Extended whole = value.roundToInteger();
    if (whole > value)
        whole = whole - Extended::fromInt(1);
    return static_cast<int>(whole.toDouble());
}

// `picture` drawn into a rectangle of `size` pixels as the box draws it (its
// whole self, nearest-pixel sampling), on a transparent ground. The raster
// engine samples relative to the target's corner, so a copy drawn 1:1 at any
// whole-pixel position shows exactly what the picture itself drawn there would.
QImage DrawnAtSize(const QImage &picture, QSize size)
{
    QImage drawn(size, picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                 : QImage::Format_RGB32);
    drawn.fill(Qt::transparent);
    QPainter painter(&drawn);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(size)), picture,
                      QRectF(QPointF(0, 0), QSizeF(picture.size())));
    return drawn;
}

} // namespace

QSize ProportionalFit(QSize picture, QSize box)
{
    if (picture.isEmpty() || box.isEmpty())
        return QSize(0, 0);
    const Extended ratio = Extended::fromDouble(static_cast<double>(picture.width()) /
                                                static_cast<double>(picture.height()));
    const Extended boxWidth = Extended::fromInt(box.width());
    const Extended boxHeight = Extended::fromInt(box.height());
    auto heightForWidth = [&] { return Truncated(boxWidth / ratio); };
    auto widthForHeight = [&] { return Truncated(boxHeight * ratio); };

    if (picture.width() > picture.height()) {
        const int height = heightForWidth();
        if (height > box.height())
            return {widthForHeight(), box.height()};
        return {box.width(), height};
    }
    const int width = widthForHeight();
    if (width > box.width())
        return {box.width(), heightForWidth()};
    return {width, box.height()};
}

PictureBox::PictureBox(QWidget *parent) : QWidget(parent)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(PictureBoxAccessible);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
}

QPixmap PictureBox::picture() const
{
    if (!m_pictureFile.isEmpty())
        return QPixmap::fromImage(ReadArtwork(m_pictureFile));
    return m_picture;
}

void PictureBox::setPicture(const QPixmap &picture)
{
    m_picture = picture;
    m_pictureFile.clear();
    m_filePictureSize = QSize();
    m_fileDrawn = QImage();
    update();
}

void PictureBox::setHighDensityPicture(const QPixmap &picture)
{
    m_highDensityPicture.setImage(picture.toImage());
    update();
}

void PictureBox::setPictureFile(const QString &path)
{
    m_picture = QPixmap();
    m_pictureFile = path;
    // Only the header is read: the size decides the layout.
    m_filePictureSize = ArtworkSize(path);
    m_fileDrawn = QImage();
    m_highDensityPicture.setPath(HighDensityArtworkPath(path));
    update();
}

QRect PictureBox::drawnRect() const
{
    const QSize picture = m_pictureFile.isEmpty() ? m_picture.size() : m_filePictureSize;
    return QRect(QPoint(0, 0), ProportionalFit(picture, size()));
}

void PictureBox::paintEvent(QPaintEvent *)
{
    // The fitting computes with the trapping Extended operators; an error there
    // is reported like any other and this paint leaves the box empty.
    CallReportingErrors([this] {
        const QRect target = drawnRect();
        if (target.isEmpty())
            return;
        QPainter painter(this);
        paintPicture(painter, target);
    });
}

void PictureBox::paintPicture(QPainter &painter, const QRect &target)
{
    // No SmoothPixmapTransform: the picture is sampled at the nearest pixel.
    // The whole picture, in its own pixels, fills the logical rectangle.
    const qreal ratio = devicePixelRatioF();
    if (ratio > 1.0) {
        if (const QImage &sharp = m_highDensityPicture.image(); !sharp.isNull()) {
            painter.drawImage(QRectF(target), sharp, QRectF(QPointF(0, 0), QSizeF(sharp.size())));
            return;
        }
    }
    if (m_pictureFile.isEmpty()) {
        painter.drawPixmap(QRectF(target), m_picture,
                           QRectF(QPointF(0, 0), QSizeF(m_picture.size())));
        return;
    }
    if (ratio != 1.0) {
        const QImage picture = ReadArtwork(m_pictureFile);
        painter.drawImage(QRectF(target), picture, QRectF(QPointF(0, 0), QSizeF(picture.size())));
        return;
    }
    if (m_fileDrawn.size() != target.size())
        m_fileDrawn = DrawnAtSize(ReadArtwork(m_pictureFile), target.size());
    painter.drawImage(target.topLeft(), m_fileDrawn);
}

} // namespace varlo
