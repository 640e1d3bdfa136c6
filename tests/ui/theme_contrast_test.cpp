// Every caption, unit and focus mark of the three windows stands out from what
// it is drawn on (contrast ratio of at least 4.5:1, measured on the pixels the
// window draws) under the default palette and under a dark one. Run with
// VARLO_THEME_UNDER_TEST=platform, the palette is the desktop theme's own (the
// qt6ct run in CMake), which must then be a dark one.

#include "ui/Cilindric.h"
#include "ui/Conic.h"
#include "ui/Main.h"
#include "ui/NumericEdit.h"
#include "ui/PictureButton.h"

#include "calc/field_values.h"
#include "calculator_window_driver.h"
#include "test_app.h"

#include <QLabel>
#include <QMap>
#include <QPalette>
#include <QStyle>

#include <cmath>
#include <memory>

using namespace varlo::testing;
using varlo::NumericEdit;
using varlo::PictureButton;

namespace
{

constexpr double RequiredContrast = 4.5;

double Channel(int value)
{
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(QRgb colour)
{
    return 0.2126 * Channel(qRed(colour)) + 0.7152 * Channel(qGreen(colour)) +
           0.0722 * Channel(qBlue(colour));
}

// The WCAG contrast ratio, 1 (none) to 21 (black on white).
double Contrast(QRgb a, QRgb b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QString Hex(QRgb colour)
{
    return QColor(colour).name();
}

// The colour most of `area` shows: the background of the text drawn on it.
QRgb MostCommon(const QImage &image, const QRect &area)
{
    QMap<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000u];
    }
    QRgb best = 0;
    int bestCount = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > bestCount) {
            best = it.key();
            bestCount = it.value();
        }
    }
    return best;
}

// The text drawn in `area` on `background`: the pixel that differs most from
// it, which is where a glyph's stem covers whole pixels.
QRgb StrongestInk(const QImage &image, const QRect &area, QRgb background)
{
    QRgb strongest = background;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = image.pixel(x, y) | 0xff000000u;
            if (Contrast(pixel, background) > Contrast(strongest, background))
                strongest = pixel;
        }
    }
    return strongest;
}

// Checks that text drawn in `area` of `image` stands out from its background.
void CheckTextStandsOut(const QImage &image, const QRect &area, const QString &what)
{
    const QRgb background = MostCommon(image, area);
    const QRgb ink = StrongestInk(image, area, background);
    QVERIFY2(ink != background, qPrintable(what + QStringLiteral(": nothing drawn")));
    const double contrast = Contrast(ink, background);
    QVERIFY2(contrast >= RequiredContrast, qPrintable(QStringLiteral("%1: %2 on %3, contrast %4:1")
                                                          .arg(what, Hex(ink), Hex(background))
                                                          .arg(contrast, 0, 'f', 2)));
}

QImage Shot(QWidget &window)
{
    return window.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// qt6ct's "darker" colour scheme, role by role in QPalette's order.
QPalette DarkerPalette()
{
    static const char *const colours[] = {
        "#ffffff", "#424245", "#979797", "#5e5c5b", "#302f2e", "#4a4947", "#ffffff",
        "#ffffff", "#ffffff", "#3d3d3d", "#222020", "#e7e4e0", "#12608a", "#f9f9f9",
        "#0986d3", "#a70b06", "#5c5b5a", "#ffffff", "#3f3f36", "#ffffff", "#80ffffff",
    };
    QPalette palette;
    for (int role = 0; role < int(std::size(colours)); ++role) {
        const auto colourRole = static_cast<QPalette::ColorRole>(role);
        if (colourRole == QPalette::NoRole)
            continue;
        palette.setColor(colourRole, QColor::fromString(QLatin1String(colours[role])));
    }
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
    return palette;
}

bool UnderPlatformTheme()
{
    return qEnvironmentVariable("VARLO_THEME_UNDER_TEST") == QLatin1String("platform");
}

template <typename Window> void CheckCalculatorTexts(const QString &title)
{
    Window window;
    QVERIFY(ShowActive(window));
    const QImage shot = Shot(window);
    const QList<QLabel *> labels = window.template findChildren<QLabel *>();
    QVERIFY(labels.size() >= 10);
    for (const QLabel *label : labels)
        CheckTextStandsOut(shot, label->geometry(),
                           title + QLatin1Char(' ') + label->objectName() + QStringLiteral(" '") +
                               label->text() + QLatin1Char('\''));
    // The "=" caption on its button.
    const QPushButton *equals = EqualsButton(window);
    CheckTextStandsOut(shot, equals->geometry().adjusted(8, 6, -8, -6),
                       title + QStringLiteral(" ="));
}

// The pixels around a field that its focus changes, against the window's
// background around the field.
template <typename Window> void CheckFieldFocusOutlines(const QString &title)
{
    Window window;
    QVERIFY(ShowActive(window));
    const QList<NumericEdit *> fields = window.template findChildren<NumericEdit *>();
    QPushButton *equals = EqualsButton(window);
    for (NumericEdit *field : fields) {
        equals->setFocus(Qt::TabFocusReason);
        const QImage unfocused = Shot(window);
        field->setFocus(Qt::TabFocusReason);
        const QImage focused = Shot(window);
        const QRect box = field->geometry();
        // The window's background in a strip just above the field.
        const QRgb background =
            MostCommon(unfocused, QRect(box.left(), box.top() - 5, box.width(), 2));
        // The outline runs along the field's edge: the two pixels inside it
        // and the two outside.
        QMap<QRgb, int> changed;
        for (int y = box.top() - 2; y <= box.bottom() + 2; ++y) {
            for (int x = box.left() - 2; x <= box.right() + 2; ++x) {
                const bool nearEdge = x < box.left() + 2 || x > box.right() - 2 ||
                                      y < box.top() + 2 || y > box.bottom() - 2;
                if (nearEdge && focused.pixel(x, y) != unfocused.pixel(x, y))
                    ++changed[focused.pixel(x, y) | 0xff000000u];
            }
        }
        const QString what = title + QLatin1Char(' ') + field->objectName();
        QVERIFY2(!changed.isEmpty(), qPrintable(what + QStringLiteral(": no focus outline")));
        // The outline's own colour is the one most of the changed pixels take.
        QRgb outline = changed.firstKey();
        for (auto it = changed.cbegin(); it != changed.cend(); ++it) {
            if (it.value() > changed.value(outline))
                outline = it.key();
        }
        const double contrast = Contrast(outline, background);
        QVERIFY2(contrast >= RequiredContrast,
                 qPrintable(QStringLiteral("%1: focus outline %2 on %3, contrast %4:1")
                                .arg(what, Hex(outline), Hex(background))
                                .arg(contrast, 0, 'f', 2)));
    }
}

} // namespace

class ThemeContrastTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void calculatorCaptionsAndUnitsStandOut_data();
    void calculatorCaptionsAndUnitsStandOut();
    void fieldFocusOutlinesStandOut_data();
    void fieldFocusOutlinesStandOut();
    void mainWindowCaptionsAndFocusMarksStandOut_data();
    void mainWindowCaptionsAndFocusMarksStandOut();

private:
    void paletteRows();

    QPalette m_startPalette;
};

void ThemeContrastTest::initTestCase()
{
    varlo::SetCurrentSeparators(varlo::Separators{u'.', u','});
    m_startPalette = QApplication::palette();
    if (UnderPlatformTheme()) {
        // The theme must really have made the desktop dark, or this run
        // proves nothing.
        QVERIFY2(m_startPalette.color(QPalette::Window).lightness() < 100,
                 qPrintable(m_startPalette.color(QPalette::Window).name()));
        QVERIFY(m_startPalette.color(QPalette::WindowText).lightness() > 200);
    }
}

void ThemeContrastTest::init()
{
    QFETCH(QPalette, palette);
    QApplication::setPalette(palette);
}

void ThemeContrastTest::cleanupTestCase()
{
    QApplication::setPalette(m_startPalette);
}

void ThemeContrastTest::paletteRows()
{
    QTest::addColumn<QPalette>("palette");
    if (UnderPlatformTheme()) {
        QTest::newRow("desktop theme") << m_startPalette;
        return;
    }
    QTest::newRow("default") << m_startPalette;
    QTest::newRow("dark") << DarkerPalette();
}

void ThemeContrastTest::calculatorCaptionsAndUnitsStandOut_data()
{
    paletteRows();
}

void ThemeContrastTest::calculatorCaptionsAndUnitsStandOut()
{
    CheckCalculatorTexts<varlo::TCilindricForm>(QStringLiteral("CYLINDRICAL SHAPE"));
    CheckCalculatorTexts<varlo::TConicForm>(QStringLiteral("CONICAL SHAPE"));
}

void ThemeContrastTest::fieldFocusOutlinesStandOut_data()
{
    paletteRows();
}

void ThemeContrastTest::fieldFocusOutlinesStandOut()
{
    CheckFieldFocusOutlines<varlo::TCilindricForm>(QStringLiteral("CYLINDRICAL SHAPE"));
    CheckFieldFocusOutlines<varlo::TConicForm>(QStringLiteral("CONICAL SHAPE"));
}

void ThemeContrastTest::mainWindowCaptionsAndFocusMarksStandOut_data()
{
    paletteRows();
}

void ThemeContrastTest::mainWindowCaptionsAndFocusMarksStandOut()
{
    varlo::TMainForm window;
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    struct Caption {
        const char *button;
        int top;
    };
    // Where each caption's line lies on its button.
    for (const Caption caption :
         {Caption{"cilButton", 101}, Caption{"conButton", 104}, Caption{"exitButton", 14}}) {
        auto *button = window.findChild<PictureButton *>(QLatin1String(caption.button));
        QVERIFY(button);
        button->setFocus(Qt::TabFocusReason);
        const QImage shot = Shot(window);
        const QRect box = button->geometry();
        const QString what = QLatin1String(caption.button);
        CheckTextStandsOut(shot,
                           QRect(box.left() + 6, box.top() + caption.top, box.width() - 12, 13),
                           what + QStringLiteral(" caption"));

        // The outline along the outer edge, against the window around it.
        const QRgb windowBackground = shot.pixel(box.left() - 3, box.top() - 3) | 0xff000000u;
        const QRgb outline = shot.pixel(box.topLeft()) | 0xff000000u;
        QVERIFY2(Contrast(outline, windowBackground) >= RequiredContrast,
                 qPrintable(QStringLiteral("%1: focus outline %2 on %3")
                                .arg(what, Hex(outline), Hex(windowBackground))));
        // The dotted focus rectangle four pixels inside, against the face.
        const QRgb face = shot.pixel(box.left() + 5, box.top() + 4) | 0xff000000u;
        const QRgb dot = shot.pixel(box.left() + 4, box.top() + 4) | 0xff000000u;
        QVERIFY2(
            Contrast(dot, face) >= RequiredContrast,
            qPrintable(
                QStringLiteral("%1: focus rectangle %2 on %3").arg(what, Hex(dot), Hex(face))));
    }
}

VARLO_TEST_APP_MAIN(ThemeContrastTest)
#include "theme_contrast_test.moc"
