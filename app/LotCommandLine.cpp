#include "app/LotCommandLine.h"

#include "lot/range_argument.h"
#include "lotview/Lot.h"
#include "lotview/LotEntry.h"
#include "regional/FieldSeparators.h"

#include <QApplication>
#include <QStringList>

#include <cstdio>

namespace varlo
{

namespace
{

constexpr int ExitUsage = 2;

const char *const Usage =
    "Usage: varlo-calculator [--range LOW:HIGH] [--lot | LOT.csv...]\n"
    "Without arguments, the calculator's main window opens.\n"
    "  LOT.csv...        check each lot file in a window of its own\n"
    "  --lot             choose lot files to check in a file dialog\n"
    "  --range LOW:HIGH  check them against this acceptance band in g/dm3\n"
    "                    (either limit may be left out); otherwise they open\n"
    "                    with no band\n"
    "  --help            show this text\n";

int UsageError(const QString &message)
{
    std::fprintf(stderr,
                 "varlo-calculator: %s\n"
                 "Try 'varlo-calculator --help' for more information.\n",
                 qPrintable(message));
    return ExitUsage;
}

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
    lotview::Band band;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (optionsEnded || !argument.startsWith(u'-')) {
            files << argument;
        } else if (argument == QLatin1String("--range") ||
                   argument.startsWith(QLatin1String("--range="))) {
            QString value;
            if (argument.contains(u'='))
                value = argument.section(u'=', 1);
            else if (i + 1 < arguments.size())
                value = arguments[++i];
            else
                return UsageError(QStringLiteral("option '--range' requires an argument"));
            // Typed by the user, so in the user's number format, as for
            // varlo-density --range.
            const std::optional<lot::DensityRange> range =
                lot::ReadRangeArgument(value.toStdString(), CurrentSeparators());
            if (!range)
                return UsageError(
                    QStringLiteral("--range takes LOW:HIGH, two numbers with LOW not above HIGH"));
            band = lotview::Band{range->hasLow() ? std::optional(range->low) : std::nullopt,
                                 range->hasHigh() ? std::optional(range->high) : std::nullopt};
        } else if (argument == QLatin1String("--")) {
            optionsEnded = true;
        } else if (argument == QLatin1String("--lot")) {
            choose = true;
        } else if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            std::fputs(Usage, stdout);
            return std::fflush(stdout) == 0 ? 0 : ExitUsage;
        } else {
            return UsageError(QStringLiteral("unrecognized option '%1'").arg(argument));
        }
    }
    if (choose)
        files << lotview::ChooseLotFiles(nullptr);
    if (files.isEmpty())
        return 0;
    QWidget *previous = nullptr;
    for (const QString &file : files)
        previous = lotview::OpenLotWindow(file, previous, band);
    return application.exec();
}

} // namespace varlo
