// Ends the Windows session for one program, as Windows does at log-off: asks
// its window with WM_QUERYENDSESSION, tells it with WM_ENDSESSION and, once
// that is answered, ends the process if it still runs (Windows may do so at
// any moment from then on).
//   end_session.exe "<window caption>"
// Exit status 0 when the program agreed, 1 when it refused, 2 without window.

#include <windows.h>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 2)
        return 2;
    HWND window = FindWindowA(nullptr, argv[1]);
    if (!window) {
        std::fprintf(stderr, "end_session: no window\n");
        return 2;
    }
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, processId);
    DWORD_PTR agreed = 0;
    SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL, 5000,
                        &agreed);
    SendMessageTimeoutW(window, WM_ENDSESSION, agreed ? TRUE : FALSE, ENDSESSION_LOGOFF,
                        SMTO_NORMAL, 5000, nullptr);
    if (agreed && process)
        TerminateProcess(process, 3);
    if (process)
        CloseHandle(process);
    return agreed ? 0 : 1;
}
