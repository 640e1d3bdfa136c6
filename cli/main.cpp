// varlo-density: the density the calculator windows show, for one package
// given on the command line or for every package of a lot in a CSV file.

#include "calc/errors.h"
#include "calc/field_entry.h"
#include "cli/lot.h"
#include "cli/package_values.h"
#include "cli/progress.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QStringList>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <vector>

using namespace varlo;
using namespace varlo::density;

namespace
{

constexpr int ExitOk = 0;
constexpr int ExitSomeNotOk = 1;
constexpr int ExitUsage = 2;

constexpr std::size_t ReadChunk = 256 * 1024;

// A message on standard error, after the program's name.
void Complain(const std::string &message)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()),
                 message.c_str());
}

int UsageError(const std::string &message)
{
    Complain(message);
    std::fprintf(stderr, "Try '%s --help' for more information.\n",
                 qPrintable(QCoreApplication::applicationName()));
    return ExitUsage;
}

std::string Utf8(const QString &text)
{
    return text.toStdString();
}

std::optional<Shape> ShapeArgument(const QString &text)
{
    if (text == QLatin1String("cylindrical"))
        return Shape::Cylindrical;
    if (text == QLatin1String("conical"))
        return Shape::Conical;
    return std::nullopt;
}

// The argument names of a shape's values, as the usage text gives them.
QStringList ArgumentNames(Shape shape)
{
    if (shape == Shape::Cylindrical)
        return {"PACKAGE", "TUBE", "TRAVERSE", "YARN"};
    return {"MAXPACKAGE", "MINPACKAGE", "TRAVERSE", "MAXTUBE", "MINTUBE", "YARN"};
}

struct Options {
    QCommandLineOption summary{
        "summary", "Write a summary of the lot to standard error: counts, mean, "
                   "standard deviation, coefficient of variation, minimum and maximum."};
    QCommandLineOption range{"range",
                             "Mark rows whose density lies outside LOW to HIGH (either may be "
                             "left out) as 'out of range'.",
                             "LOW:HIGH"};
    QCommandLineOption delimiter{"delimiter",
                                 "The CSV delimiter: ',' or ';' (or another punctuation "
                                 "character, or 'tab'). Detected from the header otherwise.",
                                 "CHAR"};
    QCommandLineOption decimalSeparator{"decimal-separator",
                                        "'.' or ','; the thousands separator is then the "
                                        "other. The user's locale decides otherwise.",
                                        "CHAR"};
};

// Whether the command line asks for a single package: its first argument that
// is no option names a shape. Options must then come before it, as the values
// after it may begin with a minus sign.
bool AsksForSinglePackage(const QStringList &arguments, const Options &options)
{
    QStringList valued;
    for (const QCommandLineOption *option :
         {&options.range, &options.delimiter, &options.decimalSeparator}) {
        for (const QString &name : option->names())
            valued << "--" + name;
    }
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (argument == QLatin1String("--"))
            return i + 1 < arguments.size() && ShapeArgument(arguments[i + 1]);
        if (argument.startsWith(u'-') && argument.size() > 1) {
            if (valued.contains(argument))
                ++i;
            continue;
        }
        return ShapeArgument(argument).has_value();
    }
    return false;
}

std::optional<Separators> SeparatorsFrom(const QCommandLineParser &parser, const Options &options)
{
    if (!parser.isSet(options.decimalSeparator)) {
        const QLocale locale = QLocale::system();
        const QString decimal = locale.decimalPoint();
        const QString group = locale.groupSeparator();
        return Separators::fromLocaleSymbols(decimal.toStdU16String(), group.toStdU16String());
    }
    const QString value = parser.value(options.decimalSeparator);
    if (value == QLatin1String("."))
        return Separators{u'.', u','};
    if (value == QLatin1String(","))
        return Separators{u',', u'.'};
    return std::nullopt;
}

std::optional<char> DelimiterFrom(const QString &value)
{
    if (value == QLatin1String("tab"))
        return '\t';
    if (value.size() != 1)
        return std::nullopt;
    const char16_t c = value[0].unicode();
    const bool punctuation = c > u' ' && c < 0x7F && !(c >= u'0' && c <= u'9') &&
                             !(c >= u'a' && c <= u'z') && !(c >= u'A' && c <= u'Z') && c != u'"';
    if (!punctuation)
        return std::nullopt;
    return static_cast<char>(c);
}

// A bound of --range, read as a value typed into a field; empty text is no
// bound.
std::optional<double> BoundFrom(const QString &text, double none, const Separators &separators)
{
    if (text.isEmpty())
        return none;
    try {
        const std::optional<FieldText> shown = EnterByPaste(text.toStdU16String(), 1, separators);
        if (shown)
            return ShownValue(*shown, separators);
    } catch (const EOverflow &) {
    }
    return std::nullopt;
}

std::optional<DensityRange> RangeFrom(const QString &value, const Separators &separators)
{
    const QStringList bounds = value.split(u':');
    if (bounds.size() != 2)
        return std::nullopt;
    DensityRange range;
    const std::optional<double> low = BoundFrom(bounds[0], range.low, separators);
    const std::optional<double> high = BoundFrom(bounds[1], range.high, separators);
    if (!low || !high || *low > *high)
        return std::nullopt;
    range.low = *low;
    range.high = *high;
    return range;
}

int CalculateOnePackage(Shape shape, const QStringList &values, const Separators &separators)
{
    const QStringList names = ArgumentNames(shape);
    if (values.size() != names.size()) {
        return UsageError(Utf8(QStringLiteral("%1 takes %2 values: %3")
                                   .arg(shape == Shape::Cylindrical ? "cylindrical" : "conical")
                                   .arg(names.size())
                                   .arg(names.join(u' '))));
    }
    std::vector<FieldText> texts;
    for (const QString &value : values)
        texts.push_back(value.toStdU16String());
    const std::vector<FieldTextView> views(texts.begin(), texts.end());
    const PackageResult result = PackageEvaluator(separators).evaluate(shape, views);
    switch (result.status) {
    case PackageStatus::Ok:
        std::printf("%s\n", std::string(result.density.begin(), result.density.end()).c_str());
        return ExitOk;
    case PackageStatus::NoRoomForYarn:
        Complain("no room for yarn");
        return ExitSomeNotOk;
    case PackageStatus::NoYarnWeight:
        Complain("no yarn weight");
        return ExitSomeNotOk;
    case PackageStatus::Overflow:
        Complain(EOverflow().message());
        return ExitSomeNotOk;
    case PackageStatus::Invalid:
        break;
    }
    return UsageError(Utf8(names[qsizetype(result.invalidValue)]) +
                      ": not a number the field takes: '" +
                      Utf8(values[qsizetype(result.invalidValue)]) + "'");
}

// Standard output, checked: a lot's output that cannot be written is an error.
bool WriteOut(std::string_view bytes)
{
    return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
}

int CalculateLot(const QString &path, const LotOptions &lotOptions, bool summary)
{
    const bool standardInput = path == QLatin1String("-");
    const std::string name = standardInput ? "standard input" : Utf8(path);
    std::FILE *input =
        standardInput ? stdin : std::fopen(QFile::encodeName(path).constData(), "rb");
    if (input == nullptr) {
        Complain(name + ": " + std::strerror(errno));
        return ExitUsage;
    }
    struct stat status = {};
    std::optional<ProgressLine> progress;
    if (isatty(STDERR_FILENO) && !standardInput && fstat(fileno(input), &status) == 0 &&
        S_ISREG(status.st_mode)) {
        progress.emplace(stderr, static_cast<std::uint64_t>(status.st_size));
    }

    bool written = true;
    DensityLot lot(lotOptions,
                   [&written](std::string_view bytes) { written = written && WriteOut(bytes); });
    std::vector<char> chunk(ReadChunk);
    std::uint64_t bytesRead = 0;
    int result = ExitOk;
    try {
        for (;;) {
            const std::size_t got = std::fread(chunk.data(), 1, chunk.size(), input);
            if (got == 0)
                break;
            bytesRead += got;
            lot.feed(std::string_view(chunk.data(), got));
            if (progress)
                progress->update(bytesRead, lot.summary().rows);
        }
        if (std::ferror(input)) {
            Complain(name + ": " + std::strerror(errno));
            result = ExitUsage;
        } else {
            lot.finish();
        }
    } catch (const LotHeaderError &error) {
        Complain(name + ": " + error.what());
        result = ExitUsage;
    } catch (const std::bad_alloc &) {
        Complain(name + ": a row does not fit in memory");
        result = ExitUsage;
    }
    if (!standardInput)
        std::fclose(input);
    if (progress)
        progress->clear();
    if (result != ExitOk)
        return result;
    if (!lot.hasHeader()) {
        Complain(name + ": no header row");
        return ExitUsage;
    }
    if (std::fflush(stdout) != 0 || !written) {
        Complain(std::string("standard output: ") + std::strerror(errno));
        return ExitUsage;
    }
    if (summary)
        std::fputs(FormatSummary(lot.summary(), lotOptions.separators, lotOptions.range.has_value())
                       .c_str(),
                   stderr);
    return lot.summary().allOk() ? ExitOk : ExitSomeNotOk;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("varlo-density"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VARLO_VERSION));

    Options options;
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "The average winding density in g/dm3 of yarn packages, exactly as the Varlo "
        "Calculator windows show it: of one package given by its values, or of every "
        "package of a lot in a CSV file (or '-' for standard input), written back as CSV "
        "with the columns 'density' and 'status' added.\n\n"
        "Exit status: 0 when every package gives a density (in range), 1 when any does "
        "not, 2 for a usage or input error.");
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOptions(
        {options.summary, options.range, options.delimiter, options.decimalSeparator});
    parser.addPositionalArgument("FILE", "A CSV file with a header row, or '-'.",
                                 "FILE | cylindrical PACKAGE TUBE TRAVERSE YARN | conical "
                                 "MAXPACKAGE MINPACKAGE TRAVERSE MAXTUBE MINTUBE YARN");

    const QStringList arguments = QCoreApplication::arguments();
    const bool singlePackage = AsksForSinglePackage(arguments, options);
    parser.setOptionsAfterPositionalArgumentsMode(
        singlePackage ? QCommandLineParser::ParseAsPositionalArguments
                      : QCommandLineParser::ParseAsOptions);
    if (!parser.parse(arguments))
        return UsageError(Utf8(parser.errorText()));
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(ExitOk);
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();

    const std::optional<Separators> separators = SeparatorsFrom(parser, options);
    if (!separators)
        return UsageError("--decimal-separator takes '.' or ','");
    QStringList positional = parser.positionalArguments();

    if (singlePackage) {
        for (const QCommandLineOption *lotOnly :
             {&options.summary, &options.range, &options.delimiter}) {
            if (parser.isSet(*lotOnly))
                return UsageError("--" + Utf8(lotOnly->names().constFirst()) +
                                  " is for a CSV file, not a single package");
        }
        const Shape shape = *ShapeArgument(positional.takeFirst());
        return CalculateOnePackage(shape, positional, *separators);
    }

    if (positional.size() != 1)
        return UsageError(positional.isEmpty() ? "no CSV file or package given"
                                               : "one CSV file at a time");
    LotOptions lotOptions{*separators, std::nullopt, std::nullopt};
    if (parser.isSet(options.delimiter)) {
        lotOptions.delimiter = DelimiterFrom(parser.value(options.delimiter));
        if (!lotOptions.delimiter)
            return UsageError("--delimiter takes one punctuation character or 'tab'");
    }
    if (parser.isSet(options.range)) {
        lotOptions.range = RangeFrom(parser.value(options.range), *separators);
        if (!lotOptions.range)
            return UsageError("--range takes LOW:HIGH, two numbers with LOW not above HIGH");
    }
    return CalculateLot(positional.first(), lotOptions, parser.isSet(options.summary));
}
