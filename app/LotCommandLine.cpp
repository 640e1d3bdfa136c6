/*
 * Turns the program's arguments into a report written with no window shown, into lot windows run
 * by the event loop, or into an empty result that leaves the start to the caller.
 * PrepareLotCommandLine must run first, on the raw argv, because Qt picks its platform while the
 * application object is created; RunLotCommandLine needs that object and parses the arguments in
 * full. Parsing collects values and returns early only for --help or a bad argument. Which options
 * go together is checked after the last argument, so their order does not matter.
 */
#include "app/LotCommandLine.h"

#include "lot/range_argument.h"
#include "lotview/GroupView.h"
#include "lotview/Lot.h"
#include "lotview/LotEntry.h"
#include "lotview/RunView.h"
#include "regional/FieldSeparators.h"

#include <QApplication>
#include <QEventLoop>
#include <QStringList>

#include <cstdio>

namespace varlo
{

namespace
{

// Also returned when the lot or the report fails, not only for a wrong command line; the usage
// text promises 2 for both.
constexpr int ExitUsage = 2;

const char *const Usage =
    "Usage: varlo-calculator [--range LOW:HIGH] [--lot | LOT.csv...]\n"
    "       varlo-calculator --report OUT.pdf [--range LOW:HIGH]\n"
    "                        [--group-by COLUMN[,COLUMN]] [--order-by COLUMN]\n"
    "                        LOT.csv\n"
    "Without arguments, the calculator's main window opens.\n"
    "  LOT.csv...        check each lot file in a window of its own\n"
    "  --lot             choose lot files to check in a file dialog\n"
    "  --range LOW:HIGH  check them against this acceptance band in g/dm3\n"
    "                    (either limit may be left out); otherwise they open\n"
    "                    with no band\n"
    "  --report OUT.pdf  write the lot's report into OUT.pdf without opening a\n"
    "                    window; exit status 0 when every package gives a\n"
    "                    density (in the band), 1 when any does not, 2 when the\n"
    "                    lot or the report could not be read or written whole\n"
    "  --group-by COLUMN[,COLUMN]\n"
    "                    with --report: the report's groups are the lot's by\n"
    "                    this column, or these two (such as machine,spindle),\n"
    "                    as in the window's Groups and run\n"
    "  --order-by COLUMN with --report: the run chart in the order of this\n"
    "                    column (a time or a package number) instead of the\n"
    "                    file's, as the Run tab's Order by\n"
    "  --help            show this text\n";

// Kept apart from ExitUsage so that a script can tell a lot that was read whole but did not pass
// from one that could not be judged.
constexpr int ExitSomeNotOk = 1;

// For failures met while working on a lot: unlike UsageError it does not point to --help, and the
// caller picks the exit status.
void Complain(const QString &message)
{
    std::fprintf(stderr, "varlo-calculator: %s\n", qPrintable(message));
}

// The option's value, after '=' or as the next argument; empty with
// `missing` set when there is none.
QString OptionValue(const QStringList &arguments, qsizetype &i, bool &missing)
{
    const QString &argument = arguments[i];
    missing = false;
    // Cuts at the first '=' only, so --report=a=b.pdf gives "a=b.pdf". A bare --report= gives an
    // empty value with `missing` still false, which is why callers test for empty as well.
    if (argument.contains(u'='))
        return argument.section(u'=', 1);
    // Advances the caller's own index, so its loop does not meet the value again as an argument.
    // The next argument is taken whatever it looks like, even if it starts with '-'.
    if (i + 1 < arguments.size())
        return arguments[++i];
    missing = true;
    return {};
}

// Reads the lot into a window that is never shown and writes its report, as
// the window's Export report does.
int WriteLotReport(const QString &lotPath, const QString &reportPath, const lotview::Band &band,
                   const QStringList &groupBy, const QString &orderBy)
{
    lotview::TLotForm window;
    QEventLoop loop;
    bool loaded = false;
    // Connected before openFile so that the handler is in place when loading starts. With the loop
    // as context the connection ends with it, and the loop is destroyed before the window.
    QObject::connect(&window, &lotview::TLotForm::loadFinished, &loop, [&](bool done) {
        loaded = done;
        loop.quit();
    });
    window.openFile(lotPath, band);
    loop.exec();
    const QString name = QStringLiteral("'%1'").arg(lotPath);
    // Only a load that reports false stops here. One that reports true may still have left an
    // error text after reading part of the rows; that is tested after the export.
    if (!loaded) {
        Complain(QStringLiteral("%1: %2").arg(name, window.loadError()));
        return ExitUsage;
    }
    if (!groupBy.isEmpty()) {
        lotview::GroupView &groups = *window.groupView();
        // Each name alone first, to say which one the lot lacks.
        for (const QString &column : groupBy) {
            if (!groups.groupBy(column)) {
                Complain(QStringLiteral("%1: no column '%2' to group by (the columns a density "
                                        "is computed from are not grouped by)")
                             .arg(name, column));
                return ExitUsage;
            }
        }
        // The checks above left the grouping at the last single name, so it is set again in full:
        // machine,spindle is tried as machine, then spindle, then both. With one name, value(1)
        // gives an empty string instead of reading past the end.
        groups.groupBy(groupBy.front(), groupBy.value(1));
    }
    if (!orderBy.isEmpty() && !window.runView()->orderBy(orderBy)) {
        Complain(QStringLiteral("%1: no column '%2' to order the run by (the columns a density "
                                "is computed from are not)")
                     .arg(name, orderBy));
        return ExitUsage;
    }
    // An empty string means the report was written; anything else is the reason it was not.
    if (const QString error = window.exportReport(reportPath); !error.isEmpty()) {
        Complain(QStringLiteral("'%1': %2").arg(reportPath, error));
        return ExitUsage;
    }
    // A report of part of a lot is written, and says so, but is no success.
    if (!window.loadError().isEmpty()) {
        Complain(QStringLiteral("%1: %2; the report covers only the rows before it")
                     .arg(name, window.loadError()));
        return ExitUsage;
    }
    return window.summary().allOk() ? 0 : ExitSomeNotOk;
}

// Returns the status so that a caller can print the message and leave in one return statement.
int UsageError(const QString &message)
{
    std::fprintf(stderr,
                 "varlo-calculator: %s\n"
                 "Try 'varlo-calculator --help' for more information.\n",
                 qPrintable(message));
    return ExitUsage;
}

} // namespace

void PrepareLotCommandLine(int argc, char *argv[])
{
#if !defined(Q_OS_WIN)
    // A report needs no display: it is drawn off screen, also on a server
    // with none, unless the user names a platform.
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return;
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        // Stops where RunLotCommandLine stops reading options, so a file called --report after
        // "--" does not switch the platform.
        if (argument == "--")
            break;
        if (argument == "--report" || argument.startsWith("--report=")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            return;
        }
    }
#else
    Q_UNUSED(argc);
    Q_UNUSED(argv);
#endif
}

// A status of 0 is still a set optional: the caller has to test whether there is a value, not
// whether it is zero.
std::optional<int> RunLotCommandLine(QApplication &application)
{
    // Qt has already taken out the options it knows, such as -platform, so they do not end up as
    // unrecognized below.
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    if (arguments.isEmpty())
        return std::nullopt;
    bool choose = false;
    bool optionsEnded = false;
    QStringList files;
    lotview::Band band;
    QString report;
    QStringList groupBy;
    QString orderBy;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        // Files and options may be mixed until "--"; after it even a name starting with '-' is a
        // file. A lone "-" before it is refused as an unrecognized option.
        if (optionsEnded || !argument.startsWith(u'-')) {
            files << argument;
        } else if (argument == QLatin1String("--range") ||
                   argument.startsWith(QLatin1String("--range="))) {
            bool missing = false;
            const QString value = OptionValue(arguments, i, missing);
            if (missing)
                return UsageError(QStringLiteral("option '--range' requires an argument"));
            // Typed by the user, so in the user's number format, as for
            // varlo-density --range.
            const std::optional<lot::DensityRange> range =
                lot::ReadRangeArgument(value.toStdString(), CurrentSeparators());
            // The separators used here are those the Application constructor read from the system.
            if (!range)
                return UsageError(
                    QStringLiteral("--range takes LOW:HIGH, two numbers with LOW not above HIGH"));
            // A limit left out becomes nullopt, not a number, so that side of the band stays open.
            band = lotview::Band{range->hasLow() ? std::optional(range->low) : std::nullopt,
                                 range->hasHigh() ? std::optional(range->high) : std::nullopt};
        } else if (argument == QLatin1String("--report") ||
                   argument.startsWith(QLatin1String("--report="))) {
            bool missing = false;
            report = OptionValue(arguments, i, missing);
            if (missing || report.isEmpty())
                return UsageError(QStringLiteral("option '--report' requires an argument"));
        } else if (argument == QLatin1String("--group-by") ||
                   argument.startsWith(QLatin1String("--group-by="))) {
            bool missing = false;
            groupBy = OptionValue(arguments, i, missing).split(u',');
            // An empty name is refused wherever it comes from: "machine," splits into "machine"
            // and "", and an empty value splits into one empty string.
            if (missing || groupBy.size() > 2 || groupBy.contains(QString()))
                return UsageError(
                    QStringLiteral("--group-by takes one column or two, as COLUMN,COLUMN"));
        } else if (argument == QLatin1String("--order-by") ||
                   argument.startsWith(QLatin1String("--order-by="))) {
            bool missing = false;
            orderBy = OptionValue(arguments, i, missing);
            if (missing || orderBy.isEmpty())
                return UsageError(QStringLiteral("--order-by takes a column name"));
        } else if (argument == QLatin1String("--")) {
            optionsEnded = true;
        } else if (argument == QLatin1String("--lot")) {
            choose = true;
        } else if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            std::fputs(Usage, stdout);
            // Flushed here so that a failed write, as to a full disk, shows in the exit status.
            return std::fflush(stdout) == 0 ? 0 : ExitUsage;
        } else {
            return UsageError(QStringLiteral("unrecognized option '%1'").arg(argument));
        }
    }
    if (!report.isEmpty()) {
        if (choose || files.size() != 1)
            return UsageError(QStringLiteral("--report takes one lot file"));
        return WriteLotReport(files.first(), report, band, groupBy, orderBy);
    }
    if (!groupBy.isEmpty())
        return UsageError(QStringLiteral("--group-by goes with --report; in a window, choose "
                                         "the grouping under View > Groups and run"));
    if (!orderBy.isEmpty())
        return UsageError(QStringLiteral("--order-by goes with --report; in a window, choose "
                                         "the order on the Run tab"));
    // Chosen files are added after the ones named on the command line, not put in their place.
    if (choose)
        files << lotview::ChooseLotFiles(nullptr);
    // Reached when no file was chosen, for example; without a window to close, exec() would have
    // nothing to end it.
    if (files.isEmpty())
        return 0;
    QWidget *previous = nullptr;
    // Each call is handed the window the call before it returned, the first one a null pointer.
    for (const QString &file : files)
        previous = lotview::OpenLotWindow(file, previous, band);
    return application.exec();
}

} // namespace varlo
