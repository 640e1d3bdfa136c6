// Not a test: shows the main window and each calculator window on the current
// display, the calculators once empty and once with a result, and saves what it
// shows as PNG files for a look by eye and for the README (tools/screenshot-windows
// runs it under Xvfb).

#include "ui/Cilindric.h"
#include "ui/Conic.h"
#include "ui/Main.h"
#include "ui/NumericEdit.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QScreen>
#include <QThread>

#include <cstdio>
#include <utility>
#include <vector>

namespace
{

using FieldTexts = std::vector<std::pair<const char *, const char *>>;

// No event loop runs in this program, so events are pumped here by hand. Showing and painting
// depend on replies from the display that arrive later, so one pass could find the queue empty too
// early; the sleeps make the wait at least 200 ms.
void WaitForPaint()
{
    for (int round = 0; round < 20; ++round) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

// A failure is printed and returned but stops nothing, so the remaining pictures are still
// attempted.
bool Save(const QPixmap &picture, const QString &path)
{
    const bool saved = picture.save(path);
    std::printf("%s %s (%dx%d)\n", saved ? "saved" : "FAILED", qPrintable(path), picture.width(),
                picture.height());
    return saved;
}

bool ShootMain(const QString &directory)
{
    varlo::TMainForm window;
    window.show();
    window.activateWindow();
    WaitForPaint();
    return Save(window.grab(), directory + QStringLiteral("/main.png"));
}

// Takes three pictures of one calculator: empty, the whole screen, and with a result. The window
// is local, so it is gone before the next one is shown.
template <typename Window>
bool Shoot(const QString &directory, const QString &name, const FieldTexts &inputs)
{
    Window window;
    window.show();
    window.activateWindow();
    WaitForPaint();
    bool saved = Save(window.grab(), directory + QStringLiteral("/%1-empty.png").arg(name));
    // Window id 0 means the whole screen, which shows the frame and position that grab() leaves
    // out. Save() stands before the && so that it runs even after an earlier failure.
    saved = Save(window.screen()->grabWindow(0),
                 directory + QStringLiteral("/%1-screen.png").arg(name)) &&
            saved;
    // Each first string must be the object name of a NumericEdit in this window, as the pointer
    // found is used unchecked.
    for (const auto &[field, text] : inputs)
        window.template findChild<varlo::NumericEdit *>(QLatin1String(field))
            ->assignText(QString::fromLatin1(text));
    auto *equals = window.template findChild<QPushButton *>(QStringLiteral("calcButton"));
    equals->setFocus();
    equals->click();
    WaitForPaint();
    saved = Save(window.grab(), directory + QStringLiteral("/%1-result.png").arg(name)) && saved;
    // frameGeometry() includes the window manager's frame, so this size can exceed that of the
    // saved picture.
    std::printf("%s frame at %d,%d size %dx%d\n", qPrintable(name), window.frameGeometry().x(),
                window.frameGeometry().y(), window.frameGeometry().width(),
                window.frameGeometry().height());
    return saved;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString directory = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    // Creates missing parent directories too, and succeeds if the directory already exists.
    QDir().mkpath(directory);
    bool saved = ShootMain(directory);
    saved =
        Shoot<varlo::TCilindricForm>(
            directory, QStringLiteral("cylindrical"),
            {{"packEdit", "180"}, {"dyeEdit", "60"}, {"travEdit", "150"}, {"yarnEdit", "1250"}}) &&
        saved;
    // These are the inputs of ConicalWorkedExample, so the result picture should show 444.3.
    saved = Shoot<varlo::TConicForm>(directory, QStringLiteral("conical"),
                                     {{"maxpackEdit", "200"},
                                      {"minpackEdit", "160"},
                                      {"travEdit", "150"},
                                      {"maxdiamEdit", "72"},
                                      {"mindiamEdit", "52"},
                                      {"yarnEdit", "1500"}}) &&
            saved;
    // One failed picture is enough for exit status 1.
    return saved ? 0 : 1;
}
