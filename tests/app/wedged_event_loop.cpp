// A program whose event loop gets stuck, for the watchdog test: it starts the
// application object as the real program does, then stops handling events
// for good (waiting, not spinning, so it costs no CPU time).
#include "app/Application.h"

#include <QTimer>

#include <unistd.h>

#include <cstdio>

int main(int argc, char *argv[])
{
    varlo::Application application(argc, argv);
    QTimer::singleShot(0, [] {
        std::puts("wedged");
        std::fflush(stdout);
        for (;;)
            pause();
    });
    return application.exec();
}
