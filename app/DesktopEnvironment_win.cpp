#include "app/DesktopEnvironment.h"

namespace varlo
{

// A Windows program always starts on its user's desktop: Qt's Windows platform
// has no display to fail to open, and there is no session bus it could launch.

DisplayFailureReport::DisplayFailureReport() = default;

DisplayFailureReport::~DisplayFailureReport() = default;

void KeepSessionBusFromAutolaunching()
{
}

} // namespace varlo
