#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QSize>

namespace varlo
{

// A push button that shows a picture (its glyph) with its caption, either above
// the caption or to its left. It draws the classic two-pixel raised bevel rather
// than the desktop style, because the glyph's transparent colour is replaced by
// the plain button face and must match the face around it.
//
// On a screen of more than one device pixel per logical pixel the button draws
// its high-density glyph, when it has one, in the place and logical size of the
// ordinary glyph, which alone decides the layout.
class PictureButton : public QAbstractButton
{
    Q_OBJECT
    Q_PROPERTY(QPixmap glyph READ glyph WRITE setGlyph)
    Q_PROPERTY(QPixmap highDensityGlyph READ highDensityGlyph WRITE setHighDensityGlyph)
    Q_PROPERTY(GlyphLayout glyphLayout READ glyphLayout WRITE setGlyphLayout)

public:
    enum GlyphLayout { GlyphLeft, GlyphTop };
    Q_ENUM(GlyphLayout)

    explicit PictureButton(QWidget *parent = nullptr);

    QPixmap glyph() const { return QPixmap::fromImage(glyph_.stored); }
    void setGlyph(const QPixmap &glyph);

    // The same glyph at twice the size in pixels (name@2x in the artwork).
    QPixmap highDensityGlyph() const { return QPixmap::fromImage(highDensityGlyph_.stored); }
    void setHighDensityGlyph(const QPixmap &glyph);

    GlyphLayout glyphLayout() const { return glyphLayout_; }
    void setGlyphLayout(GlyphLayout layout);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // A stored glyph and, made when first drawn, its copy on the button face.
    struct Glyph {
        QImage stored;
        QImage onFace; // stored with its transparent colour replaced by faceColour
        QColor faceColour;

        void set(const QPixmap &glyph);
        const QImage &drawnOn(QColor face);
    };

    void paintButton();
    void handleKey(QKeyEvent *event);

    Glyph glyph_;
    Glyph highDensityGlyph_;
    GlyphLayout glyphLayout_ = GlyphLeft;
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
