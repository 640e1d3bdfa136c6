#include "app/Application.h"
#include "app/DesktopEnvironment.h"
#include "app/LotCommandLine.h"
#include "ui/Main.h"
#include "ui/WindowPlacement.h"

#include <cstdio>
#include <memory>
#include <optional>

int main(int argc, char *argv[])
{
    auto display = std::make_unique<varlo::DisplayCheck>(argc, argv);
    if (display->missing()) {
        std::fprintf(stderr, "%s\n", display->missing()->c_str());
        return 1;
    }
    varlo::KeepSessionBusFromAutolaunching();

    varlo::Application application(argc, argv);
    display.reset();
    if (const std::optional<int> status = varlo::RunLotCommandLine(application))
        return *status;
    varlo::TMainForm mainForm;
    varlo::CentreOnDesktop(&mainForm);
    // X11 hands a program no show state of its own: a launcher's minimized or
    // maximized start reaches the window through the window manager, and Qt's
    // own -qwindowgeometry option still applies to this first window.
    mainForm.show();
    return application.exec();
}
