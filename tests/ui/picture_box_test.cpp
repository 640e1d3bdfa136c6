#include "ui/PictureBox.h"

#include "calc/errors.h"

#include "test_app.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

using varlo::PictureBox;
using varlo::ProportionalFit;

class PictureBoxTest : public QObject
{
    Q_OBJECT

private slots:
    void fitsProportionally_data();
    void fitsProportionally();
    void drawsAtTopLeftAndLeavesTheRestToTheWindow();
    void scalesWithoutSmoothing();
    void takesItsPictureAsAProperty();
    void drawsThePictureForTheScreenDensity();
    void namesTheHighDensityFile_data();
    void namesTheHighDensityFile();
    void drawsAFilePictureAsThePictureItself();
    void drawsAFilePictureWithoutItsHighDensityCopy();
    void reportsAnErrorOfItsPaintComputation();

private:
    static QPixmap solidPicture(QSize size, QColor colour);
};

void PictureBoxTest::fitsProportionally_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<QSize>("drawn");

    // Wide picture whose height would overflow the box: the height decides.
    QTest::newRow("calculator header") << QSize(487, 148) << QSize(273, 81) << QSize(266, 81);
    // Wide picture that fits by width.
    QTest::newRow("main banner") << QSize(1128, 298) << QSize(641, 185) << QSize(641, 169);
    // Tall picture that fits by height.
    QTest::newRow("tall, height decides") << QSize(100, 200) << QSize(80, 50) << QSize(25, 50);
    // A square counts as tall; here its width overflows and the width decides.
    QTest::newRow("square, width decides") << QSize(100, 100) << QSize(50, 80) << QSize(50, 50);
    QTest::newRow("tall, width decides") << QSize(60, 90) << QSize(30, 100) << QSize(30, 45);
    // 98 / 4.9 is 19.99999999999999855 in extended precision (the ratio is a
    // double just above 4.9); in double precision it would round up to 20.
    QTest::newRow("ratio quotient just below a whole number")
        << QSize(49, 10) << QSize(98, 100) << QSize(98, 19);
    QTest::newRow("no picture") << QSize(0, 0) << QSize(273, 81) << QSize(0, 0);
    QTest::newRow("empty box") << QSize(487, 148) << QSize(0, 81) << QSize(0, 0);
}

void PictureBoxTest::fitsProportionally()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, box);
    QFETCH(QSize, drawn);
    QCOMPARE(ProportionalFit(picture, box), drawn);
}

QPixmap PictureBoxTest::solidPicture(QSize size, QColor colour)
{
    QPixmap picture(size);
    picture.fill(colour);
    return picture;
}

void PictureBoxTest::drawsAtTopLeftAndLeavesTheRestToTheWindow()
{
    QWidget window;
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, Qt::white);
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    window.resize(300, 100);
    PictureBox box(&window);
    box.setGeometry(10, 5, 273, 81);
    box.setPicture(solidPicture(QSize(487, 148), Qt::blue));

    QCOMPARE(box.drawnRect(), QRect(0, 0, 266, 81));
    const QImage shot = window.grab().toImage();
    for (int y : {5, 45, 85}) {
        QCOMPARE(shot.pixelColor(10, y), QColor(Qt::blue));
        QCOMPARE(shot.pixelColor(10 + 265, y), QColor(Qt::blue));
        QCOMPARE(shot.pixelColor(10 + 266, y), QColor(Qt::white));
        QCOMPARE(shot.pixelColor(10 + 272, y), QColor(Qt::white));
    }
    QCOMPARE(shot.pixelColor(10, 4), QColor(Qt::white));
    QCOMPARE(shot.pixelColor(10, 86), QColor(Qt::white));
}

void PictureBoxTest::scalesWithoutSmoothing()
{
    // Single-pixel stripes would blend into new colours under smooth scaling.
    QImage stripes(487, 148, QImage::Format_RGB32);
    for (int x = 0; x < stripes.width(); ++x) {
        for (int y = 0; y < stripes.height(); ++y)
            stripes.setPixelColor(x, y, (x + y) % 2 == 0 ? Qt::black : Qt::red);
    }
    PictureBox box;
    box.resize(273, 81);
    box.setPicture(QPixmap::fromImage(stripes));

    QImage shot(box.size(), QImage::Format_RGB32);
    shot.fill(Qt::white);
    box.render(&shot);
    for (int x = 0; x < 266; ++x) {
        for (int y = 0; y < 81; ++y) {
            const QColor colour = shot.pixelColor(x, y);
            if (colour != QColor(Qt::black) && colour != QColor(Qt::red))
                QFAIL(qPrintable(QStringLiteral("blended pixel at %1,%2").arg(x).arg(y)));
        }
    }
}

void PictureBoxTest::takesItsPictureAsAProperty()
{
    // The stored layouts set the picture by its property name.
    PictureBox box;
    QVERIFY(box.setProperty("picture", solidPicture(QSize(20, 10), Qt::green)));
    QCOMPARE(box.picture().size(), QSize(20, 10));
}

namespace
{

// Four colour stripes one pixel wide: any other picture, or a resampled one,
// shows different pixels.
QImage Stripes(QSize size, int phase)
{
    static const QRgb colours[] = {qRgb(200, 0, 0), qRgb(0, 150, 0), qRgb(0, 0, 220),
                                   qRgb(90, 90, 0)};
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, colours[(x + 2 * y + phase) % 4]);
    }
    return image;
}

// A box whose fitting raises, as an overflow of the Extended arithmetic would.
class FailingFitBox : public PictureBox
{
public:
    QRect drawnRect() const override { throw varlo::EOverflow(); }
};

} // namespace

void PictureBoxTest::drawsThePictureForTheScreenDensity()
{
    // Run once as is and once with QT_SCALE_FACTOR=2. The layout follows the
    // ordinary picture; at ratio 2 the sharper one fills it pixel for pixel.
    const QImage ordinary = Stripes(QSize(60, 30), 0);
    const QImage sharp = Stripes(QSize(120, 60), 1);
    PictureBox box;
    box.resize(60, 40);
    box.setPicture(QPixmap::fromImage(ordinary));
    box.setHighDensityPicture(QPixmap::fromImage(sharp));
    QCOMPARE(box.drawnRect(), QRect(0, 0, 60, 30));

    QImage shot(box.size() * box.devicePixelRatio(), QImage::Format_RGB32);
    shot.setDevicePixelRatio(box.devicePixelRatio());
    shot.fill(Qt::white);
    box.render(&shot, QPoint(), QRegion(), QWidget::DrawChildren); // no window background
    const int ratio = qRound(box.devicePixelRatio());
    QVERIFY(ratio == 1 || ratio == 2);
    QImage drawn = shot.copy(0, 0, 60 * ratio, 30 * ratio);
    drawn.setDevicePixelRatio(1);
    QCOMPARE(drawn, ratio == 2 ? sharp : ordinary);
    QCOMPARE(shot.pixel(0, 30 * ratio), qRgb(255, 255, 255));
}

void PictureBoxTest::namesTheHighDensityFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("highDensity");
    QTest::newRow("resource") << ":/assets/banner.jpg"
                              << ":/assets/banner@2x.jpg";
    QTest::newRow("dotted folder") << "/tmp/v1.2/glyph.bmp"
                                   << "/tmp/v1.2/glyph@2x.bmp";
    QTest::newRow("two suffixes") << "a.tar.png"
                                  << "a.tar@2x.png";
    QTest::newRow("no suffix") << "/tmp/v1.2/glyph"
                               << "/tmp/v1.2/glyph@2x";
}

void PictureBoxTest::namesTheHighDensityFile()
{
    QFETCH(QString, path);
    QFETCH(QString, highDensity);
    QCOMPARE(varlo::HighDensityArtworkPath(path), highDensity);
}

namespace
{

// The box inside a window, at a position that is not the window's corner.
struct BoxInWindow {
    QWidget window;
    PictureBox *box = new PictureBox(&window);

    BoxInWindow()
    {
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, Qt::white);
        window.setPalette(palette);
        window.setAutoFillBackground(true);
        window.resize(400, 200);
        box->setGeometry(7, 3, 273, 81);
    }
};

} // namespace

void PictureBoxTest::drawsAFilePictureAsThePictureItself()
{
    // Run once as is and once with QT_SCALE_FACTOR=2. A picture named by its
    // file (kept scaled to its drawn size, its high-density copy read when
    // first needed) shows exactly what the same pictures set as pixmaps show,
    // also after the box changes size.
    const QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString ordinary = folder.filePath(QStringLiteral("stripes.png"));
    QVERIFY(Stripes(QSize(487, 148), 0).save(ordinary));
    QVERIFY(Stripes(QSize(974, 296), 1).save(folder.filePath(QStringLiteral("stripes@2x.png"))));

    BoxInWindow set;
    set.box->setPicture(QPixmap::fromImage(Stripes(QSize(487, 148), 0)));
    set.box->setHighDensityPicture(QPixmap::fromImage(Stripes(QSize(974, 296), 1)));
    BoxInWindow named;
    QVERIFY(named.box->setProperty("pictureFile", ordinary));

    QCOMPARE(named.box->drawnRect(), QRect(0, 0, 266, 81));
    QCOMPARE(named.window.grab().toImage(), set.window.grab().toImage());
    for (const QSize size : {QSize(200, 190), QSize(151, 47)}) {
        set.box->resize(size);
        named.box->resize(size);
        QCOMPARE(named.box->drawnRect(), set.box->drawnRect());
        QCOMPARE(named.window.grab().toImage(), set.window.grab().toImage());
    }
    QCOMPARE(named.box->picture().toImage(), set.box->picture().toImage());
    // Qt marks a picture read from a name@2x file as one of ratio 2.
    QImage sharp = named.box->highDensityPicture().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(sharp.devicePixelRatio(), 2.0);
    sharp.setDevicePixelRatio(1);
    QCOMPARE(sharp, Stripes(QSize(974, 296), 1));
    QCOMPARE(named.box->pictureFile(), ordinary);
    named.box->setPicture(set.box->picture());
    QVERIFY(named.box->pictureFile().isEmpty());
}

void PictureBoxTest::drawsAFilePictureWithoutItsHighDensityCopy()
{
    // With no name@2x file every screen gets the ordinary picture.
    const QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString ordinary = folder.filePath(QStringLiteral("stripes.png"));
    QVERIFY(Stripes(QSize(60, 30), 2).save(ordinary));
    BoxInWindow set;
    set.box->setPicture(QPixmap::fromImage(Stripes(QSize(60, 30), 2)));
    BoxInWindow named;
    named.box->setPictureFile(ordinary);
    QCOMPARE(named.window.grab().toImage(), set.window.grab().toImage());
    QVERIFY(named.box->highDensityPicture().isNull());
}

void PictureBoxTest::reportsAnErrorOfItsPaintComputation()
{
    auto *app = varlo::testing::TestApp::instance();
    app->clearErrors();
    FailingFitBox box;
    box.resize(60, 40);
    box.setPicture(solidPicture(QSize(20, 10), Qt::green));
    QImage shot(box.size(), QImage::Format_RGB32);
    shot.fill(Qt::white);
    box.render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
    QCOMPARE(app->errorMessages(), QStringList{QStringLiteral("Floating point overflow")});
    QCOMPARE(shot.pixel(0, 0), qRgb(255, 255, 255));
}

VARLO_TEST_APP_MAIN(PictureBoxTest)
#include "picture_box_test.moc"
