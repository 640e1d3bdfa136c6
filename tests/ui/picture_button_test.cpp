/*
 * Checks a button that shows a picture with a caption, from the arithmetic of their positions up
 * to the pixels it paints and the keys that click it. PlaceButtonContent and GlyphOnFace are
 * tested on plain values first; later tests grab a real button into an image and compare it pixel
 * by pixel, relying on the positions and the colour replacement covered before. The helpers fix
 * font, face colour and size, because the expected coordinates hold only for those. Nothing is
 * kept from one test to the next, since the buttons are built inside the tests that use them.
 */
#include "ui/PictureButton.h"

#include "test_app.h"

#include <QSignalSpy>
#include <QTest>

using varlo::ButtonContentPlacement;
using varlo::CaptionHeight;
using varlo::GlyphOnFace;
using varlo::PictureButton;
using varlo::PlaceButtonContent;

// Lets the layout travel through QVariant, which test data columns and QFETCH need. The macro has
// to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(PictureButton::GlyphLayout)

namespace
{

const QColor Face(0xd4, 0xd0, 0xc8);

// The buttons' caption font as the main window gives it.
QFont CaptionFont()
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(11);
    font.setBold(true);
    return font;
}

// Loads a test picture or ends the whole run, since no comparison makes sense without it. The
// conversion to RGB32 makes the pixels opaque, so they compare equal to qRgb() values, whose alpha
// is 255.
QImage GlyphFromResource(const char *path)
{
    QImage glyph(QString::fromLatin1(path));
    if (glyph.isNull()) {
        qFatal("cannot load %s", path);
    }
    return glyph.convertToFormat(QImage::Format_RGB32);
}

// The cylindrical button of the main window on a face of colour Face.
void SetUpCylindricalButton(PictureButton &button, const QImage &glyph)
{
    button.setFont(CaptionFont());
    QPalette palette = button.palette();
    // The face colour is set explicitly so that the expected pixels do not depend on the
    // platform's default palette.
    palette.setColor(QPalette::Button, Face);
    button.setPalette(palette);
    button.setGlyph(QPixmap::fromImage(glyph));
    button.setGlyphLayout(PictureButton::GlyphTop);
    button.setText(QStringLiteral("CYLINDRICAL SHAPE"));
    // The size of the "cylindrical" placement row. With a caption 13 pixels high it puts the glyph
    // at (43, 7), the origin the pixel tests count from.
    button.resize(185, 121);
}

// True for light pixels that are not pure white: (254, 254, 254) counts, (255, 255, 255) does not.
// These are the pixels a colour match with a tolerance would wrongly replace.
bool IsNearWhite(QRgb pixel)
{
    return pixel != qRgb(255, 255, 255) && qRed(pixel) >= 0xf0 && qGreen(pixel) >= 0xf0 &&
           qBlue(pixel) >= 0xf0;
}

} // namespace

// Qt Test runs the private slots in the order of declaration and calls a slot ending in _data
// first to fill the table for its namesake. As Q_OBJECT is used in a source file, the moc output
// has to be included at the end, after the class.
class PictureButtonTest : public QObject
{
    Q_OBJECT

private slots:
    void placesGlyphAndCaption_data();
    void placesGlyphAndCaption();
    void turnsExactlyTheKeyColourIntoTheFace_data();
    void turnsExactlyTheKeyColourIntoTheFace();
    void keepsNearWhiteOfTheRealGlyphs_data();
    void keepsNearWhiteOfTheRealGlyphs();
    void drawsTheGlyphOnTheFace_data();
    void drawsTheGlyphOnTheFace();
    void drawsTheCaptionInItsRows();
    void drawsTheGlyphForTheScreenDensity();
    void drawsAGlyphFileAsTheGlyphItself();
    void marksTheFocusedButton_data();
    void marksTheFocusedButton();
    void clicksOnEnterAndOnSpaceRelease();
};

void PictureButtonTest::placesGlyphAndCaption_data()
{
    // The values of each row must follow the order of these columns; QFETCH finds them by name.
    QTest::addColumn<QSize>("button");
    QTest::addColumn<QSize>("glyph");
    QTest::addColumn<QSize>("caption");
    QTest::addColumn<PictureButton::GlyphLayout>("layout");
    QTest::addColumn<QPoint>("glyphTopLeft");
    QTest::addColumn<QPoint>("captionTopLeft");

    const auto top = PictureButton::GlyphTop;
    const auto left = PictureButton::GlyphLeft;
    // The main window's buttons, with captions 13 pixels high.
    QTest::newRow("cylindrical") << QSize(185, 121) << QSize(100, 90) << QSize(121, 13) << top
                                 << QPoint(43, 7) << QPoint(32, 101);
    QTest::newRow("conical") << QSize(193, 121) << QSize(100, 95) << QSize(96, 13) << top
                             << QPoint(47, 5) << QPoint(49, 104);
    QTest::newRow("exit, no glyph")
        << QSize(73, 41) << QSize() << QSize(24, 13) << left << QPoint(25, 20) << QPoint(25, 14);
    // No caption: no spacing either, the glyph alone is centred.
    QTest::newRow("glyph only") << QSize(185, 121) << QSize(100, 90) << QSize() << top
                                << QPoint(43, 16) << QPoint(93, 106);
    // Side by side the spacing counts across: (100 - 16 - 4 - 30 + 1) / 2 = 25 for the glyph, then
    // 25 + 16 + 4 = 45 for the caption. Each is centred down on its own.
    QTest::newRow("glyph left of caption") << QSize(100, 40) << QSize(16, 16) << QSize(30, 13)
                                           << left << QPoint(25, 12) << QPoint(45, 14);
    // Content larger than the button: the halving truncates toward zero
    // (-13 / 2 is -6, not -7).
    QTest::newRow("content wider than button") << QSize(20, 20) << QSize(30, 30) << QSize(10, 13)
                                               << top << QPoint(-4, -13) << QPoint(5, 21);
}

void PictureButtonTest::placesGlyphAndCaption()
{
    QFETCH(QSize, button);
    QFETCH(QSize, glyph);
    QFETCH(QSize, caption);
    QFETCH(PictureButton::GlyphLayout, layout);
    QFETCH(QPoint, glyphTopLeft);
    QFETCH(QPoint, captionTopLeft);

    const ButtonContentPlacement placement = PlaceButtonContent(button, glyph, caption, layout);
    QCOMPARE(placement.captionTopLeft, captionTopLeft);
    // Without a glyph its position has no meaning, so the point given in the "exit, no glyph" row
    // is not compared.
    if (!glyph.isEmpty()) {
        QCOMPARE(placement.glyphTopLeft, glyphTopLeft);
    }
}

void PictureButtonTest::turnsExactlyTheKeyColourIntoTheFace_data()
{
    QTest::addColumn<QRgb>("key");
    QTest::addColumn<QRgb>("other");

    QTest::newRow("white key, off-white kept") << qRgb(255, 255, 255) << qRgb(254, 254, 254);
    QTest::newRow("white key, one channel off kept") << qRgb(255, 255, 255) << qRgb(255, 255, 254);
    // A key other than white shows that the colour is taken from the picture and that white is
    // then an ordinary colour.
    QTest::newRow("red key, white kept") << qRgb(255, 0, 0) << qRgb(255, 255, 255);
}

void PictureButtonTest::turnsExactlyTheKeyColourIntoTheFace()
{
    QFETCH(QRgb, key);
    QFETCH(QRgb, other);

    // 3 x 2, key colour at the bottom-left corner, at (2, 0) and at (1, 1).
    QImage glyph(3, 2, QImage::Format_RGB32);
    // A new QImage has undefined contents, so all six pixels are set.
    glyph.setPixel(0, 0, other);
    glyph.setPixel(1, 0, qRgb(0, 0, 0));
    glyph.setPixel(2, 0, key);
    // The corner that decides the key. The top-left and bottom-right corners hold the other
    // colour, so a key read from either of them would replace the wrong pixels and fail below.
    glyph.setPixel(0, 1, key);
    glyph.setPixel(1, 1, key);
    glyph.setPixel(2, 1, other);

    const QImage drawn = GlyphOnFace(glyph, Face);
    QCOMPARE(drawn.size(), glyph.size());
    QCOMPARE(drawn.pixel(0, 0), other);
    QCOMPARE(drawn.pixel(1, 0), qRgb(0, 0, 0));
    QCOMPARE(drawn.pixel(2, 0), Face.rgb());
    QCOMPARE(drawn.pixel(0, 1), Face.rgb());
    QCOMPARE(drawn.pixel(1, 1), Face.rgb());
    QCOMPARE(drawn.pixel(2, 1), other);
}

void PictureButtonTest::keepsNearWhiteOfTheRealGlyphs_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    QTest::newRow("cylindrical") << QStringLiteral(":/assets/cylindrical_tubes.bmp")
                                 << QSize(100, 90);
    QTest::newRow("conical") << QStringLiteral(":/assets/conical_tubes.bmp") << QSize(100, 95);
}

void PictureButtonTest::keepsNearWhiteOfTheRealGlyphs()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);

    // The temporary byte array lives until the end of this full expression, so the pointer stays
    // valid during the call.
    const QImage glyph = GlyphFromResource(path.toLatin1().constData());
    QCOMPARE(glyph.size(), size);
    // The loop below takes white as the key, which holds only while this corner pixel is pure
    // white.
    QCOMPARE(glyph.pixel(0, size.height() - 1), qRgb(255, 255, 255));

    const QImage drawn = GlyphOnFace(glyph, Face);
    int nearWhite = 0;
    // Both counts keep the loop from passing on a picture that proves nothing: more than a quarter
    // of the pixels must be replaced (2250 of 9000 for the cylindrical one), and some near-white
    // ones must exist.
    int replaced = 0;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const QRgb stored = glyph.pixel(x, y);
            const bool white = stored == qRgb(255, 255, 255);
            QCOMPARE(drawn.pixel(x, y), white ? Face.rgb() : stored);
            nearWhite += IsNearWhite(stored) ? 1 : 0;
            replaced += white ? 1 : 0;
        }
    }
    // The photographs' background, and light pixels on the tubes that must stay.
    QVERIFY(replaced > size.width() * size.height() / 4);
    QVERIFY(nearWhite > 0);
}

void PictureButtonTest::drawsTheGlyphOnTheFace_data()
{
    QTest::addColumn<bool>("pressed");
    QTest::addColumn<QPoint>("glyphTopLeft");
    QTest::newRow("idle") << false << QPoint(43, 7);
    // Holding the button down moves the glyph one pixel right and down.
    QTest::newRow("held down") << true << QPoint(44, 8);
}

void PictureButtonTest::drawsTheGlyphOnTheFace()
{
    QFETCH(bool, pressed);
    QFETCH(QPoint, glyphTopLeft);

    const QImage glyph = GlyphFromResource(":/assets/cylindrical_tubes.bmp");
    PictureButton button;
    SetUpCylindricalButton(button, glyph);
    button.setDown(pressed);
    const QPalette &palette = button.palette();

    const QImage shown = button.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The checks below take device pixels for logical ones and so need a device pixel ratio of 1;
    // at ratio 2 the grab would be 370 x 242.
    QCOMPARE(shown.size(), QSize(185, 121));
    for (int y = 0; y < glyph.height(); ++y) {
        for (int x = 0; x < glyph.width(); ++x) {
            const QRgb stored = glyph.pixel(x, y);
            const QRgb expected = stored == qRgb(255, 255, 255) ? Face.rgb() : stored;
            QCOMPARE(shown.pixel(glyphTopLeft + QPoint(x, y)), expected);
        }
    }
    // Idle: the raised bevel's light top-left edge; held down: the flat shadow
    // frame, with the face right inside it.
    const QColor edge = pressed ? palette.color(QPalette::Dark) : palette.color(QPalette::Light);
    QCOMPARE(shown.pixel(10, 0), edge.rgb());
    QCOMPARE(shown.pixel(0, 10), edge.rgb());
    // Three pixels in lies past the bevel or frame and still clear of the glyph, which starts at
    // column 43 or 44.
    QCOMPARE(shown.pixel(3, 3), Face.rgb());
}

void PictureButtonTest::drawsTheGlyphForTheScreenDensity()
{
    // Run once as is and once with QT_SCALE_FACTOR=2: at ratio 2 every device
    // pixel of the glyph's logical box comes from the sharper glyph, one to one.
    const QImage glyph = GlyphFromResource(":/assets/cylindrical_tubes.bmp");
    const QImage sharp = GlyphFromResource(":/assets/cylindrical_tubes@2x.bmp");
    QCOMPARE(sharp.size(), glyph.size() * 2);
    PictureButton button;
    SetUpCylindricalButton(button, glyph);
    button.setHighDensityGlyph(QPixmap::fromImage(sharp));

    const QPixmap grabbed = button.grab();
    const int ratio = qRound(grabbed.devicePixelRatio());
    QVERIFY(ratio == 1 || ratio == 2);
    const QImage shown = grabbed.toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.size(), QSize(185, 121) * ratio);
    // The expected picture comes from GlyphOnFace itself, so this test covers only which glyph is
    // chosen and where it lands, at (86, 14) for ratio 2.
    const QImage expected = GlyphOnFace(ratio == 2 ? sharp : glyph, Face);
    const QPoint origin = QPoint(43, 7) * ratio;
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            if (shown.pixel(origin + QPoint(x, y)) != expected.pixel(x, y))
                QFAIL(qPrintable(
                    QStringLiteral("glyph pixel %1,%2 at ratio %3").arg(x).arg(y).arg(ratio)));
        }
    }
}

void PictureButtonTest::drawsAGlyphFileAsTheGlyphItself()
{
    // Run once as is and once with QT_SCALE_FACTOR=2: a glyph named by its file
    // (high-density copy read when first drawn) shows the same pixels as the
    // same two glyphs set as pictures.
    const QImage glyph = GlyphFromResource(":/assets/cylindrical_tubes.bmp");
    PictureButton set;
    SetUpCylindricalButton(set, glyph);
    set.setHighDensityGlyph(
        QPixmap::fromImage(GlyphFromResource(":/assets/cylindrical_tubes@2x.bmp")));
    PictureButton named;
    // A null image leaves this button without a glyph, so whatever it shows later comes from the
    // file name.
    SetUpCylindricalButton(named, QImage());
    // setProperty returns false for a name that is not a declared property, so this also checks
    // that glyphFile is one.
    QVERIFY(named.setProperty("glyphFile", QStringLiteral(":/assets/cylindrical_tubes.bmp")));

    QCOMPARE(named.glyph().toImage(), set.glyph().toImage());
    QCOMPARE(named.grab().toImage(), set.grab().toImage());
    // Asked after the grab, so that this call cannot have loaded the copy the drawing needed.
    QCOMPARE(named.highDensityGlyph().size(), glyph.size() * 2);
}

void PictureButtonTest::drawsTheCaptionInItsRows()
{
    PictureButton button;
    button.setFont(CaptionFont());
    button.setText(QStringLiteral("Exit"));
    // Height 41 with a 13 pixel caption gives the top row (41 - 13 + 1) / 2 = 14.
    button.resize(73, 41);
    QCOMPARE(CaptionHeight(button.font()), 13);

    // The caption's ink lies within its 13 rows from the top 14 and is centred
    // across (one column of slack for the ink inside the advance width).
    const QImage shown = button.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb face = button.palette().color(QPalette::Button).rgb();
    // Starts as a null rectangle, which a union ignores, and grows to the bounds of all pixels
    // that differ from the face. The scan leaves out three pixels at each side to skip the bevel.
    QRect ink;
    for (int y = 3; y < shown.height() - 3; ++y) {
        for (int x = 3; x < shown.width() - 3; ++x) {
            if (shown.pixel(x, y) != face) {
                ink |= QRect(x, y, 1, 1);
            }
        }
    }
    QVERIFY(!ink.isEmpty());
    QVERIFY2(ink.top() >= 14 && ink.bottom() < 14 + 13, qPrintable(QString::number(ink.top())));
    // QRect::right() is the last column inside, so the right margin is width - 1 - right: ink from
    // 25 to 47 in 73 columns leaves 25 on both sides.
    QVERIFY(qAbs(ink.left() - (shown.width() - 1 - ink.right())) <= 2);
}

void PictureButtonTest::marksTheFocusedButton_data()
{
    QTest::addColumn<bool>("focused");
    QTest::newRow("focused") << true;
    QTest::newRow("not focused") << false;
}

void PictureButtonTest::marksTheFocusedButton()
{
    QFETCH(bool, focused);

    QWidget window;
    auto *button = new PictureButton(&window);
    // Neither button gets a caption or glyph, so the pixels sampled inside can only be face, bevel
    // or focus marks.
    button->setGeometry(10, 10, 73, 41);
    auto *other = new PictureButton(&window);
    other->setGeometry(100, 10, 73, 41);
    window.show();
    window.activateWindow();
    // A widget gets the keyboard focus only in the active window; without this wait the hasFocus
    // check could fail.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    (focused ? button : other)->setFocus(Qt::TabFocusReason);
    QCOMPARE(button->hasFocus(), focused);

    const QImage shown = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPalette &palette = button->palette();
    const QRgb text = palette.color(QPalette::WindowText).rgb();
    const QRgb light = palette.color(QPalette::Light).rgb();
    const QRgb face = palette.color(QPalette::Button).rgb();
    // The outline along the outer edge, the raised bevel moved inside it.
    QCOMPARE(shown.pixel(0, 0), focused ? text : light);
    QCOMPARE(shown.pixel(72, 40), focused ? text : palette.color(QPalette::Shadow).rgb());
    QCOMPARE(shown.pixel(1, 1), focused ? light : face);
    // The dotted focus rectangle four pixels inside: every other pixel.
    QCOMPARE(shown.pixel(4, 4), focused ? text : face);
    QCOMPARE(shown.pixel(5, 4), face);
    QCOMPARE(shown.pixel(6, 4), focused ? text : face);
    // The opposite corner, (72 - 4, 40 - 4). It is 64 columns and 32 rows from (4, 4), both even,
    // so a dot falls there too.
    QCOMPARE(shown.pixel(68, 36), focused ? text : face);
}

void PictureButtonTest::clicksOnEnterAndOnSpaceRelease()
{
    PictureButton button;
    button.setText(QStringLiteral("Exit"));
    QSignalSpy clicks(&button, &QAbstractButton::clicked);

    QTest::keyClick(&button, Qt::Key_Return);
    QCOMPARE(clicks.count(), 1);
    QTest::keyClick(&button, Qt::Key_Enter);
    QCOMPARE(clicks.count(), 2);

    // Press and release are sent apart to show that Space only holds the button down at first and
    // that the click comes with the release.
    QTest::keyPress(&button, Qt::Key_Space);
    QVERIFY(button.isDown());
    QCOMPARE(clicks.count(), 2);
    QTest::keyRelease(&button, Qt::Key_Space);
    QVERIFY(!button.isDown());
    QCOMPARE(clicks.count(), 3);

    QTest::keyClick(&button, Qt::Key_Escape);
    QCOMPARE(clicks.count(), 3);
}

VARLO_TEST_APP_MAIN(PictureButtonTest)

#include "picture_button_test.moc"
