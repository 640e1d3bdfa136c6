#pragma once

#include <optional>
#include <string>

namespace varlo
{

// What the start finds of the desktop around it, checked before the application
// object exists: Qt itself gives up on a missing display with an abort and a
// core dump, and starts a session bus of its own where none is known.

// Whether a platform the start may use can open a display. `argv` is the
// command line Qt will see; a platform chosen with `-platform` or
// QT_QPA_PLATFORM that needs no display (offscreen, minimal) passes.
class DisplayCheck
{
public:
    DisplayCheck(int argc, char **argv);
    // Keep the check until the application object has connected: an X server
    // with no other client resets when the check's connection closes, and
    // refuses connections meanwhile.
    ~DisplayCheck();
    DisplayCheck(const DisplayCheck &) = delete;
    DisplayCheck &operator=(const DisplayCheck &) = delete;

    // Why no display can be opened, as one line for standard error.
    const std::optional<std::string> &missing() const { return missing_; }

private:
    std::optional<std::string> missing_;
    void *x11Connection_ = nullptr;
};

// With no session bus address known, keeps the bus library from launching a
// bus that would outlive the program and write files under ~/.dbus. A known
// address, or the user's bus at $XDG_RUNTIME_DIR/bus, stays in use.
void KeepSessionBusFromAutolaunching();

} // namespace varlo
