// Starts a program, waits until its top-level window of the given title is
// viewable on the X server, and prints the milliseconds from the start to that
// moment and the program's resident memory (VmRSS, KiB) one second later; then
// ends it, and the CPU time all its threads had used when the window became
// viewable (a figure a loaded machine disturbs far less than the wall time).
// Without a window manager the window is a child of the root window
// and viewable when it is mapped; a window manager first puts it into a frame
// of its own (a ReparentNotify on the root window), and the window is viewable
// once both it and its frame are mapped.
//
//   startup_probe TITLE PROGRAM [ARGS...]
#include <X11/Xlib.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace
{

using Clock = std::chrono::steady_clock;

// A window can vanish between its map and our look at its name.
int IgnoreXError(Display *, XErrorEvent *)
{
    return 0;
}

bool IsTitled(Display *display, Window window, const std::string &title)
{
    char *name = nullptr;
    if (XFetchName(display, window, &name) == 0 || name == nullptr) {
        return false;
    }
    const bool match = title == name;
    XFree(name);
    return match;
}

long ResidentKiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

// CPU time of every thread of `pid` so far, in milliseconds, from the
// nanoseconds the scheduler keeps (/proc/PID/task/TID/schedstat).
double CpuMilliseconds(pid_t pid)
{
    double nanoseconds = 0;
    std::error_code error;
    for (const auto &task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream schedstat(task.path() / "schedstat");
        double onCpu = 0;
        if (schedstat >> onCpu)
            nanoseconds += onCpu;
    }
    return nanoseconds / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s TITLE PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }
    const std::string title = argv[1];
    Display *display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "startup_probe: no X display\n");
        return 2;
    }
    XSetErrorHandler(IgnoreXError);
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[2], argv + 2);
        _exit(127);
    }

    const Clock::time_point deadline = start + std::chrono::seconds(20);
    bool mapped = false;
    Window framed = None; // the program's window, once a manager framed it
    while (!mapped && Clock::now() < deadline) {
        while (!mapped && XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && event.xmap.event == DefaultRootWindow(display))
                mapped = IsTitled(display, event.xmap.window, title);
            if (event.type == ReparentNotify && framed == None &&
                IsTitled(display, event.xreparent.window, title)) {
                framed = event.xreparent.window;
                XSelectInput(display, framed, StructureNotifyMask);
            }
        }
        if (!mapped && framed != None) {
            XWindowAttributes attributes;
            mapped = XGetWindowAttributes(display, framed, &attributes) != 0 &&
                     attributes.map_state == IsViewable;
        }
        if (!mapped) {
            pollfd connection{ConnectionNumber(display), POLLIN, 0};
            // While a framed window waits for its frame to be mapped, the
            // frame's map comes as an event on the root window too.
            poll(&connection, 1, framed != None ? 1 : 50);
            if (waitpid(pid, nullptr, WNOHANG) == pid) {
                std::fprintf(stderr, "startup_probe: %s ended before mapping\n", argv[2]);
                return 1;
            }
        }
    }
    const double milliseconds =
        std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    const double cpu = mapped ? CpuMilliseconds(pid) : 0;
    if (!mapped) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        std::fprintf(stderr, "startup_probe: no window \"%s\" within 20 s\n", title.c_str());
        return 1;
    }

    std::this_thread::sleep_for(std::chrono::seconds(1));
    const long resident = ResidentKiB(pid);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    XCloseDisplay(display);
    std::printf("%.1f %ld %.1f\n", milliseconds, resident, cpu);
    return 0;
}
