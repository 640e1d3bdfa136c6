#pragma once

#include "ui/Artwork.h"

#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QWidget>

class QPainter;

namespace varlo
{

// The size at which a picture of `picture` pixels is drawn in a box of `box`
// pixels when it is stretched proportionally: the largest size that fits with
// the aspect ratio kept, the ratio taken as a double and the other side of the
// box divided or multiplied by it in extended precision, the fraction dropped.
// An empty picture or box draws nothing.
QSize ProportionalFit(QSize picture, QSize box);

// A picture box that stretches its picture proportionally to the largest size
// that fits (ProportionalFit), anchored at its top-left corner, scaled by
// nearest-pixel sampling. The rest of the box shows the window behind it.
//
// On a screen of more than one device pixel per logical pixel the box draws
// its high-density picture, when it has one, into the same logical rectangle,
// so the layout never depends on which of the two is shown.
//
// A picture given as a file (pictureFile) costs the box no more memory than
// what it draws: its high-density copy is read only when a screen first needs
// it, and on an ordinary screen the box keeps the picture already scaled to
// its drawn size, read again from the file when that size changes.
class PictureBox : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QPixmap picture READ picture WRITE setPicture)
    Q_PROPERTY(QPixmap highDensityPicture READ highDensityPicture WRITE setHighDensityPicture)
    Q_PROPERTY(QString pictureFile READ pictureFile WRITE setPictureFile)

public:
    explicit PictureBox(QWidget *parent = nullptr);

    QPixmap picture() const;
    void setPicture(const QPixmap &picture);

    // The same picture at twice the size in pixels (name@2x in the artwork).
    QPixmap highDensityPicture() const { return QPixmap::fromImage(m_highDensityPicture.image()); }
    void setHighDensityPicture(const QPixmap &picture);

    // The picture of an artwork file (ReadArtwork), its high-density copy the
    // file beside it (HighDensityArtworkPath). Empty after setPicture().
    QString pictureFile() const { return m_pictureFile; }
    void setPictureFile(const QString &path);

    // Where the picture is drawn, in the box's own logical coordinates, fitted
    // to the size of `picture`.
    virtual QRect drawnRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintPicture(QPainter &painter, const QRect &target);

    QPixmap m_picture;
    LazyHighDensityImage m_highDensityPicture;
    QString m_pictureFile;
    QSize m_filePictureSize;
    // The file's picture as drawn into a rectangle of its own size at one
    // device pixel per pixel.
    QImage m_fileDrawn;
};

} // namespace varlo
