#include "app/LotCommandLine.h"

#include "lotview/Lot.h"
#include "lotview/LotEntry.h"

#include <QApplication>
#include <QStringList>

#include <cstdio>

namespace varlo
{

namespace
{

constexpr int ExitUsage = 2;

const char *const Usage = "Usage: varlo-calculator [--lot | LOT.csv...]\n"
                          "Without arguments, the calculator's main window opens.\n"
                          "  LOT.csv...  check each lot file in a window of its own\n"
                          "  --lot       choose lot files to check in a file dialog\n"
                          "  --help      show this text\n";

} // namespace

std::optional<int> RunLotCommandLine(QApplication &application)
{
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    if (arguments.isEmpty())
        return std::nullopt;
    bool choose = false;
    bool optionsEnded = false;
    QStringList files;
    for (const QString &argument : arguments) {
        if (optionsEnded || !argument.startsWith(u'-')) {
            files << argument;
        } else if (argument == QLatin1String("--")) {
            optionsEnded = true;
        } else if (argument == QLatin1String("--lot")) {
            choose = true;
        } else if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            std::fputs(Usage, stdout);
            return std::fflush(stdout) == 0 ? 0 : ExitUsage;
        } else {
            std::fprintf(stderr,
                         "varlo-calculator: unrecognized option '%s'\n"
                         "Try 'varlo-calculator --help' for more information.\n",
                         qPrintable(argument));
            return ExitUsage;
        }
    }
    if (choose)
        files << lotview::ChooseLotFiles(nullptr);
    if (files.isEmpty())
        return 0;
    QWidget *previous = nullptr;
    for (const QString &file : files)
        previous = lotview::OpenLotWindow(file, previous);
    return application.exec();
}

} // namespace varlo
