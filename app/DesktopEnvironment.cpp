#include "app/DesktopEnvironment.h"

#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#ifdef Q_OS_UNIX
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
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

// Where the platform libraries write their reasons (Xlib's "Authorization
// required", for one) while the application object is created: a file, not a
// pipe, so no amount of output can block the program on itself.
class StandardErrorCapture
{
public:
    bool start()
    {
#ifdef Q_OS_UNIX
        std::fflush(stderr);
#ifdef Q_OS_LINUX
        m_file = memfd_create("varlo-start", MFD_CLOEXEC);
#endif
        if (m_file < 0) {
            if (std::FILE *temporary = std::tmpfile()) {
                m_file = dup(fileno(temporary));
                std::fclose(temporary);
            }
        }
        if (m_file < 0)
            return false;
        m_saved = dup(STDERR_FILENO);
        if (m_saved < 0 || dup2(m_file, STDERR_FILENO) < 0) {
            if (m_saved >= 0)
                close(m_saved);
            close(m_file);
            m_saved = m_file = -1;
            return false;
        }
        return true;
#else
        return false;
#endif
    }

    // Puts standard error back and returns what was written to it meanwhile.
    std::string stop()
    {
        std::string caught;
#ifdef Q_OS_UNIX
        if (m_saved < 0)
            return caught;
        std::fflush(stderr);
        dup2(m_saved, STDERR_FILENO);
        close(m_saved);
        m_saved = -1;
        if (lseek(m_file, 0, SEEK_SET) == 0) {
            char buffer[4096];
            for (ssize_t n; (n = read(m_file, buffer, sizeof buffer)) > 0;)
                caught.append(buffer, static_cast<std::size_t>(n));
        }
        close(m_file);
        m_file = -1;
#endif
        return caught;
    }

private:
    int m_file = -1;
    int m_saved = -1;
};

StandardErrorCapture Capture;
bool Capturing = false;
QtMessageHandler PreviousHandler = nullptr;
// Qt's own messages, for when standard error could not be caught.
std::vector<std::string> QtMessages;

// `DISPLAY=":1"` or `DISPLAY is not set`, and the same for Wayland.
std::string Described(const char *name)
{
    const char *value = std::getenv(name);
    if (value == nullptr || *value == '\0')
        return std::string(name) + " is not set";
    return std::string(name) + "=\"" + value + '"';
}

// The reasons in what was written, one per line: Qt's line that it could not
// load a platform plugin repeats the line before it, and its closing advice
// about reinstalling is not a reason.
std::string Reasons(const std::string &written)
{
    std::string reasons;
    std::string_view rest(written);
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r'))
            line.remove_suffix(1);
        if (line.empty() || line.rfind("qt.qpa.plugin:", 0) == 0)
            continue;
        if (!reasons.empty())
            reasons += "; ";
        reasons += line;
    }
    return reasons;
}

[[noreturn]] void ReportAndExit()
{
    std::string written = Capturing ? Capture.stop() : std::string();
    if (!Capturing) {
        for (const std::string &message : QtMessages)
            written += message + '\n';
    }
    Capturing = false;
    std::string line = "varlo-calculator: cannot open a display (" + Described("DISPLAY") + ", " +
                       Described("WAYLAND_DISPLAY") + ")";
    if (const std::string reasons = Reasons(written); !reasons.empty())
        line += ": " + reasons;
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    std::_Exit(1);
}

void CatchingMessageHandler(QtMsgType type, const QMessageLogContext &context,
                            const QString &message)
{
    if (type == QtFatalMsg)
        ReportAndExit();
    std::string text = context.category && std::string_view(context.category) != "default"
                           ? std::string(context.category) + ": "
                           : std::string();
    text += message.toStdString();
    QtMessages.push_back(std::move(text));
    if (PreviousHandler)
        PreviousHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", QtMessages.back().c_str());
}

} // namespace

DisplayFailureReport::DisplayFailureReport()
{
    Capturing = Capture.start();
    QtMessages.clear();
    PreviousHandler = qInstallMessageHandler(CatchingMessageHandler);
}

DisplayFailureReport::~DisplayFailureReport()
{
    qInstallMessageHandler(PreviousHandler);
    PreviousHandler = nullptr;
    QtMessages.clear();
    if (Capturing) {
        Capturing = false;
        const std::string written = Capture.stop();
        std::fwrite(written.data(), 1, written.size(), stderr);
        std::fflush(stderr);
    }
}

void KeepSessionBusFromAutolaunching()
{
    if (!Environment("DBUS_SESSION_BUS_ADDRESS").empty())
        return;
#ifdef Q_OS_UNIX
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
#endif
}

} // namespace varlo
