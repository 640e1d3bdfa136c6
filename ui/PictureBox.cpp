#include "ui/PictureBox.h"

#include "calc/Extended.h"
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

void PictureBox::setPicture(const QPixmap &picture)
{
    m_picture = picture;
    m_pictureFile.clear();
    update();
}

void PictureBox::setHighDensityPicture(const QPixmap &picture)
{
    m_highDensityPicture.setImage(picture.toImage());
    update();
}

void PictureBox::setPictureFile(const QString &path)
{
    m_picture = QPixmap::fromImage(ReadArtwork(path));
    m_highDensityPicture.setPath(HighDensityArtworkPath(path));
    m_pictureFile = path;
    update();
}

QRect PictureBox::drawnRect() const
{
    return QRect(QPoint(0, 0), ProportionalFit(m_picture.size(), size()));
}

void PictureBox::paintEvent(QPaintEvent *)
{
    // The fitting computes with the trapping Extended operators; an error there
    // is reported like any other and this paint leaves the box empty.
    CallReportingErrors([this] {
        const QRect target = drawnRect();
        if (target.isEmpty())
            return;
        // No SmoothPixmapTransform: the picture is sampled at the nearest pixel.
        // The whole picture, in its own pixels, fills the logical rectangle.
        QPainter painter(this);
        if (devicePixelRatioF() > 1.0) {
            if (const QImage &sharp = m_highDensityPicture.image(); !sharp.isNull()) {
                painter.drawImage(QRectF(target), sharp,
                                  QRectF(QPointF(0, 0), QSizeF(sharp.size())));
                return;
            }
        }
        painter.drawPixmap(QRectF(target), m_picture,
                           QRectF(QPointF(0, 0), QSizeF(m_picture.size())));
    });
}

} // namespace varlo
