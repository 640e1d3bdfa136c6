#include "app/DesktopEnvironment.h"

namespace varlo
{

// A Windows program always starts on its user's desktop: there is no display
// to find beforehand, and no session bus that Qt could launch.

DisplayCheck::DisplayCheck(int argc, char **argv)
{
    (void)argc;
    (void)argv;
}

DisplayCheck::~DisplayCheck() = default;

void KeepSessionBusFromAutolaunching()
{
}

} // namespace varlo
