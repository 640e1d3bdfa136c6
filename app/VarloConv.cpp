#include "app/Application.h"
#include "app/DesktopEnvironment.h"
#include "app/LotCommandLine.h"
#include "lotview/LotEntry.h"
#include "ui/Main.h"
#include "ui/WindowPlacement.h"

#include <optional>

int main(int argc, char *argv[])
{
    varlo::KeepSessionBusFromAutolaunching();
    varlo::PrepareLotCommandLine(argc, argv);
    std::optional<varlo::Application> application;
    {
        // Qt picks the platform (Wayland, X11, or what -platform or
        // QT_QPA_PLATFORM names); a start where it finds no display ends here.
        const varlo::DisplayFailureReport report;
        application.emplace(argc, argv);
    }
    if (const std::optional<int> status = varlo::RunLotCommandLine(*application))
        return *status;
    varlo::TMainForm mainForm;
    varlo::lotview::InstallLotEntry(&mainForm);
    varlo::CentreOnDesktop(&mainForm);
    // X11 hands a program no show state of its own: a launcher's minimized or
    // maximized start reaches the window through the window manager, and Qt's
    // own -qwindowgeometry option still applies to this first window.
    mainForm.show();
    return application->exec();
}
