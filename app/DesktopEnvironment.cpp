#include "app/DesktopEnvironment.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#ifdef VARLO_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace varlo
{

namespace
{

std::string Environment(const char *name)
{
    const char *value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// The value of Qt's option `name` (given as -name or --name, then the value).
std::string OptionValue(int argc, char **argv, std::string_view name)
{
    for (int i = 1; i + 1 < argc; ++i) {
        std::string_view arg(argv[i]);
        if (arg.substr(0, 2) == "--")
            arg.remove_prefix(1);
        if (arg.size() == name.size() + 1 && arg[0] == '-' && arg.substr(1) == name)
            return argv[i + 1];
    }
    return std::string();
}

// The platforms Qt will try, in its order: the user's choice (a list separated
// by ";", each name possibly followed by ":options"), else Qt's default, which
// a Wayland session turns into Wayland first.
std::vector<std::string> Platforms(int argc, char **argv)
{
    std::string choice = OptionValue(argc, argv, "platform");
    if (choice.empty())
        choice = Environment("QT_QPA_PLATFORM");
    if (choice.empty())
        return Environment("XDG_SESSION_TYPE") == "wayland"
                   ? std::vector<std::string>{"wayland", "xcb"}
                   : std::vector<std::string>{"xcb"};
    std::vector<std::string> platforms;
    std::string_view rest(choice);
    while (!rest.empty()) {
        const std::string_view entry = rest.substr(0, rest.find(';'));
        rest.remove_prefix(std::min(rest.size(), entry.size() + 1));
        platforms.emplace_back(entry.substr(0, entry.find(':')));
    }
    return platforms;
}

bool CanConnectToSocket(const std::string &path)
{
    sockaddr_un address{};
    if (path.empty() || path.size() >= sizeof(address.sun_path))
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool connected =
        connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) == 0;
    close(fd);
    return connected;
}

// As the Wayland client library finds its compositor.
bool WaylandReachable()
{
    if (!Environment("WAYLAND_SOCKET").empty())
        return true;
    std::string name = Environment("WAYLAND_DISPLAY");
    if (name.empty())
        name = "wayland-0";
    if (name.front() == '/')
        return CanConnectToSocket(name);
    const std::string runtime = Environment("XDG_RUNTIME_DIR");
    return !runtime.empty() && CanConnectToSocket(runtime + '/' + name);
}

#ifdef VARLO_HAVE_XCB
// Runs `connect` with standard error caught, for libxcb writes the server's
// reason for a refusal there; what it wrote is returned.
template <typename Connect> std::string CatchingStandardError(Connect &&connect)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        connect();
        return std::string();
    }
    fflush(stderr);
    const int savedStandardError = dup(STDERR_FILENO);
    dup2(pipeEnds[1], STDERR_FILENO);
    close(pipeEnds[1]);
    connect();
    dup2(savedStandardError, STDERR_FILENO);
    close(savedStandardError);
    std::string caught;
    char buffer[512];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        caught.append(buffer, static_cast<std::size_t>(n));
    close(pipeEnds[0]);
    while (!caught.empty() && std::isspace(static_cast<unsigned char>(caught.back())))
        caught.pop_back();
    std::replace(caught.begin(), caught.end(), '\n', ' ');
    return caught;
}
#endif

// An X server that accepts us, or why not, in words; `connection` keeps the
// accepted connection open.
std::optional<std::string> X11Refusal(const std::string &display, void *&connection)
{
#ifdef VARLO_HAVE_XCB
    xcb_connection_t *opened = nullptr;
    const std::string reason =
        CatchingStandardError([&] { opened = xcb_connect(display.c_str(), nullptr); });
    const int error = xcb_connection_has_error(opened);
    if (error == 0) {
        connection = opened;
        return std::nullopt;
    }
    xcb_disconnect(opened);
    const std::string why = !reason.empty()                      ? reason
                            : error == XCB_CONN_CLOSED_PARSE_ERR ? "not a display name"
                                                                 : "no X server answers there";
    return "cannot open display \"" + display + "\": " + why;
#else
    (void)display;
    (void)connection;
    return std::nullopt;
#endif
}

} // namespace

DisplayCheck::DisplayCheck(int argc, char **argv)
{
    std::optional<std::string> refusal;
    bool triedX11 = false;
    bool triedWayland = false;
    for (const std::string &platform : Platforms(argc, argv)) {
        if (platform == "xcb") {
            triedX11 = true;
            std::string display = OptionValue(argc, argv, "display");
            if (display.empty())
                display = Environment("DISPLAY");
            if (display.empty())
                continue;
            refusal = X11Refusal(display, x11Connection_);
            if (!refusal)
                return;
        } else if (platform.rfind("wayland", 0) == 0) {
            triedWayland = true;
            if (WaylandReachable())
                return;
        } else {
            return; // offscreen, minimal, vnc and the like need no display
        }
    }
    const std::string prefix = "varlo-calculator: ";
    if (refusal)
        missing_ = prefix + *refusal;
    else if (triedX11 && triedWayland)
        missing_ = prefix + "no display: DISPLAY is not set and WAYLAND_DISPLAY names no "
                            "running Wayland compositor";
    else if (triedX11)
        missing_ = prefix + "no display: DISPLAY is not set";
    else if (triedWayland)
        missing_ = prefix + "no display: WAYLAND_DISPLAY names no running Wayland compositor";
    // else an empty choice: Qt's own message says what is wrong
}

DisplayCheck::~DisplayCheck()
{
#ifdef VARLO_HAVE_XCB
    if (x11Connection_)
        xcb_disconnect(static_cast<xcb_connection_t *>(x11Connection_));
#endif
}

void KeepSessionBusFromAutolaunching()
{
    if (!Environment("DBUS_SESSION_BUS_ADDRESS").empty())
        return;
    const std::string runtime = Environment("XDG_RUNTIME_DIR");
    struct stat status {
    };
    if (!runtime.empty() && stat((runtime + "/bus").c_str(), &status) == 0 &&
        S_ISSOCK(status.st_mode)) {
        return;
    }
    // Not an address of any transport: the bus library fails to connect at once
    // instead of taking its "autolaunch:" default, and Qt carries on without a bus.
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
}

} // namespace varlo
