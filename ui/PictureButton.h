#pragma once

#include "ui/Artwork.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QSize>
#include <QString>

namespace varlo
{

// A push button that shows a picture (its glyph) with its caption, either above
// the caption or to its left. It draws the classic two-pixel raised bevel rather
// than the desktop style, because the glyph's transparent colour is replaced by
// the plain button face and must match the face around it.
//
// On a screen of more than one device pixel per logical pixel the button draws
// its high-density glyph, when it has one, in the place and logical size of the
// ordinary glyph, which alone decides the layout. A glyph given as a file
// (glyphFile) reads its high-density copy only when a screen first needs it.
class PictureButton : public QAbstractButton
{
    Q_OBJECT
    Q_PROPERTY(QPixmap glyph READ glyph WRITE setGlyph)
    Q_PROPERTY(QPixmap highDensityGlyph READ highDensityGlyph WRITE setHighDensityGlyph)
    Q_PROPERTY(QString glyphFile READ glyphFile WRITE setGlyphFile)
    Q_PROPERTY(GlyphLayout glyphLayout READ glyphLayout WRITE setGlyphLayout)

public:
    enum GlyphLayout { GlyphLeft, GlyphTop };
    Q_ENUM(GlyphLayout)

    explicit PictureButton(QWidget *parent = nullptr);

    QPixmap glyph() const { return QPixmap::fromImage(m_glyph); }
    void setGlyph(const QPixmap &glyph);

    // The same glyph at twice the size in pixels (name@2x in the artwork).
    QPixmap highDensityGlyph() const { return QPixmap::fromImage(m_highDensityGlyph.image()); }
    void setHighDensityGlyph(const QPixmap &glyph);

    // The glyph read from an artwork file (ReadArtwork), and as its
    // high-density copy the file beside it (HighDensityArtworkPath), read the
    // first time the button is drawn at more than one device pixel per pixel.
    QString glyphFile() const { return m_glyphFile; }
    void setGlyphFile(const QString &path);

    GlyphLayout glyphLayout() const { return m_glyphLayout; }
    void setGlyphLayout(GlyphLayout layout);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // A glyph's copy on the button face (GlyphOnFace), made when first drawn
    // and again when the face colour changes.
    struct FaceCopy {
        QImage onFace;
        QColor faceColour;

        const QImage &of(const QImage &glyph, QColor face);
        void clear() { onFace = QImage(); }
    };

    void paintButton();
    void handleKey(QKeyEvent *event);

    QImage m_glyph;
    FaceCopy m_glyphOnFace;
    LazyHighDensityImage m_highDensityGlyph;
    FaceCopy m_highDensityGlyphOnFace;
    QString m_glyphFile;
    GlyphLayout m_glyphLayout = GlyphLeft;
};

// Where a picture button puts its glyph and caption, relative to the button's
// top-left corner. A button without glyph has an empty glyph size; its glyph
// position is then meaningless.
struct ButtonContentPlacement {
    QPoint glyphTopLeft;
    QPoint captionTopLeft;

    friend bool operator==(const ButtonContentPlacement &,
                           const ButtonContentPlacement &) = default;
};

ButtonContentPlacement PlaceButtonContent(QSize button, QSize glyph, QSize caption,
                                          PictureButton::GlyphLayout layout);

// The height of one line of `font` as the captions are laid out: ascent and
// descent each rounded up to whole pixels, as the layout's original desktop
// measured text (13 for the 11-pixel caption font, where Qt's rounded height
// gives 12).
int CaptionHeight(const QFont &font);

// The glyph as a button draws it: every pixel of exactly the colour of its
// bottom-left pixel becomes `face`; every other pixel keeps its colour.
QImage GlyphOnFace(const QImage &glyph, QColor face);

} // namespace varlo
