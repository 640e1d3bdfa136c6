// varlo-density: the density the calculator windows show, for one package
// given on the command line or for every package of a lot in a CSV file.

#include "calc/errors.h"
#include "cli/console.h"
#include "cli/progress.h"
#include "lot/group_statistics.h"
#include "lot/lot.h"
#include "lot/package_values.h"
#include "lot/range_argument.h"
#include "lot/run_statistics.h"
#include "lot/statistics_text.h"
#include "output/TargetFile.h"
#include "regional/LocaleSeparators.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

using namespace varlo;
using namespace varlo::cli;
using namespace varlo::lot;

namespace
{

// Exit statuses a calling script can tell apart. ExitSomeNotOk means the run itself worked but a
// package gave no density or one outside the range. ExitTrouble covers usage, input and output
// errors, and whatever exception reaches main().
constexpr int ExitOk = 0;
constexpr int ExitSomeNotOk = 1;
constexpr int ExitTrouble = 2;

// One fixed name for messages, the version line and Qt's application name, so the output reads the
// same under whatever name or path the program is started.
const char *ProgramName()
{
    return "varlo-density";
}

// A message on standard error, after the program's name.
void Complain(const std::string &message)
{
    std::fprintf(stderr, "%s: %s\n", ProgramName(), message.c_str());
}

// Returns the status rather than exiting, so a caller can write `return UsageError(...)` and still
// unwind its objects.
int UsageError(const std::string &message)
{
    Complain(message);
    std::fprintf(stderr, "Try '%s --help' for more information.\n", ProgramName());
    return ExitTrouble;
}

// Strings pass from Qt to the rest of the program as UTF-8; toStdString() gives that encoding
// whatever the locale is.
std::string Utf8(const QString &text)
{
    return text.toStdString();
}

// A file name as GNU tools quote it in a message.
std::string QuotedName(const QString &path)
{
    return "'" + Utf8(path) + "'";
}

// Standard output, flushed and checked: output that cannot be written is an
// error, never a success.
int FinishStandardOutput(int status)
{
    // fflush() reports a failure of the last buffered bytes, ferror() one from an earlier write
    // whose result was not looked at, such as the fputs() in PrintAndExit() or the printf() of a
    // density. Both tests are needed to catch a full disk or a closed pipe.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        Complain(std::string("write error: ") + std::strerror(errno));
        return ExitTrouble;
    }
    return status;
}

// Help and version text also end with a checked flush, so `--help` sent to a full device gives
// ExitTrouble instead of ExitOk.
int PrintAndExit(const std::string &text)
{
    std::fputs(text.c_str(), stdout);
    return FinishStandardOutput(ExitOk);
}

// Matches the whole word without regard to case: "Conical" is a shape, "con" is not.
// AsksForSinglePackage() relies on it, so a lot file named exactly "conical" has to be given as
// "./conical" to be read as a file.
std::optional<Shape> ShapeArgument(const QString &text)
{
    if (text.compare(QLatin1String("cylindrical"), Qt::CaseInsensitive) == 0)
        return Shape::Cylindrical;
    if (text.compare(QLatin1String("conical"), Qt::CaseInsensitive) == 0)
        return Shape::Conical;
    return std::nullopt;
}

// The argument names of a shape's values, as the usage text gives them.
QStringList ArgumentNames(Shape shape)
{
    // The order counts as much as the names: CalculateOnePackage() hands the values on in this
    // order and uses the evaluator's invalidValue as an index into this list. The list's size is
    // also the number of values a shape requires.
    if (shape == Shape::Cylindrical)
        return {"PACKAGE", "TUBE", "TRAVERSE", "YARN"};
    return {"MAXPACKAGE", "MINPACKAGE", "TRAVERSE", "MAXTUBE", "MINTUBE", "YARN"};
}

// The options as members, so that Run() and its helpers refer to the same objects instead of
// repeating names. An option constructed with a value name, such as "FILE", takes an argument and
// must also stand in the list in AsksForSinglePackage(). One that makes sense only for a lot
// belongs in Run()'s list of options refused for a single package.
struct Options {
    QCommandLineOption help{{"h", "help"}, "Show this help and exit."};
    // What Qt's own help option offers; this command has no other options.
    QCommandLineOption helpAll{"help-all", "Show this help and exit."};
    QCommandLineOption version{{"v", "version"}, "Show the version and exit."};
    QCommandLineOption output{{"o", "output"},
                              "Write the lot to FILE instead of standard output; FILE is "
                              "replaced only once the whole lot has been read.",
                              "FILE"};
    QCommandLineOption summary{
        "summary", "Write a summary of the lot to standard error: counts, with --range those "
                   "inside, below and above it, and over every package with a density, in range "
                   "or not: mean, sample standard deviation, coefficient of variation, minimum "
                   "and maximum; with --range also Cp and Cpk (Cpu or Cpl for one limit) from "
                   "that standard deviation."};
    QCommandLineOption range{"range",
                             "Mark rows whose density lies outside LOW to HIGH (either may be "
                             "left out) as 'out of range'.",
                             "LOW:HIGH"};
    QCommandLineOption delimiter{"delimiter",
                                 "The CSV delimiter: ',' or ';' (or another punctuation "
                                 "character, or 'tab' or '\\t'). Otherwise the header decides "
                                 "between ',', ';' and tab.",
                                 "CHAR"};
    QCommandLineOption column{"column",
                              "Read the column NAME a lot needs (package_diameter, yarn_weight, "
                              "shape...) from the file's column HEADER; once for each column the "
                              "file names its own way.",
                              "NAME=HEADER"};
    // Valid for a lot and for a single package alike, so Run() leaves it out of the options it
    // refuses beside a shape.
    QCommandLineOption decimalSeparator{
        "decimal-separator",
        "'.' or ','; the thousands separator is then the other. Otherwise a lot's file decides "
        "(',' in a ';'-delimited file, '.' in a ','-delimited one, what the values show in any "
        "other), and the locale decides for values given as arguments.",
        "CHAR"};
    QCommandLineOption groupBy{
        "group-by",
        "Gather the rows into groups of equal cells in COLUMNS (names separated by ','), "
        "give each group's figures and test whether its densities differ from the rest of "
        "the lot; the groups go to --groups FILE as CSV, or as a table to standard error.",
        "COLUMNS"};
    QCommandLineOption groups{"groups",
                              "With --group-by, write the groups as CSV to FILE (the lot's "
                              "delimiter and number format); with --summary the table is "
                              "still written.",
                              "FILE"};
};

// Whether the command line asks for a single package: its first argument that
// is no option names a shape. Options must then come before it, as the values
// after it may begin with a minus sign.
bool AsksForSinglePackage(const QStringList &arguments, const Options &options)
{
    // The spellings of the options that take a value, with their dashes, such as "-o" and
    // "--output". This scan runs before the parser does, because its answer decides the mode in
    // which the parser treats options after the first positional argument.
    QStringList valued;
    for (const QCommandLineOption *option :
         {&options.range, &options.delimiter, &options.decimalSeparator, &options.output,
          &options.column, &options.groupBy, &options.groups}) {
        for (const QString &name : option->names())
            valued << (name.size() == 1 ? "-" : "--") + name;
    }
    // Starts at 1 to pass over the program's own name.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        // After "--" nothing is an option any more, so the very next argument decides. With "--"
        // as the last argument there is none, and the answer is no.
        if (argument == QLatin1String("--"))
            return i + 1 < arguments.size() && ShapeArgument(arguments[i + 1]);
        // A lone "-" is standard input, not an option, hence the size test. It falls through to
        // the shape test below, which says no.
        if (argument.startsWith(u'-') && argument.size() > 1) {
            // The value of an option stands in the next argument and must not be taken for the
            // shape: in `-o conical lot.csv` the word "conical" is a file name. In the joined form
            // `--output=conical` the argument is not in the list, so nothing more is skipped.
            if (valued.contains(argument))
                ++i;
            continue;
        }
        // The first argument that is neither an option nor an option's value settles it; later
        // ones are not looked at.
        return ShapeArgument(argument).has_value();
    }
    return false;
}

// GNU's wording for what the parser refuses.
std::string ParseErrorText(const QCommandLineParser &parser)
{
    // Unknown options are asked for first, and only the first one is reported. The parser gives
    // names without dashes, so a name of one character is taken as a short option and a longer one
    // as a long option.
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty()) {
        const QString &name = unknown.constFirst();
        if (name.size() == 1)
            return "invalid option -- '" + Utf8(name) + "'";
        return "unrecognized option '--" + Utf8(name) + "'";
    }
    const QString text = parser.errorText();
    // Qt offers no query for a missing value, only this English message, so its text is matched.
    // From "Missing value after '--range'." the part up to the next quote is cut out, giving
    // "--range". Should Qt's wording differ, the message is passed on unchanged below.
    const QString missing = QStringLiteral("Missing value after '");
    if (text.startsWith(missing)) {
        const QString name = text.mid(missing.size()).section(u'\'', 0, 0);
        return "option '" + Utf8(name) + "' requires an argument";
    }
    return Utf8(text);
}

// Has three outcomes: separators when the option is valid, empty with `refused` false when it is
// not given, and empty with `refused` true for another value. The caller must test `refused`
// first, since an empty result alone also means that the file or the locale decides.
std::optional<Separators> GivenSeparators(const QCommandLineParser &parser, const Options &options,
                                          bool &refused)
{
    refused = false;
    if (!parser.isSet(options.decimalSeparator))
        return std::nullopt;
    // The decimal separator comes first in Separators and the thousands separator second, so the
    // two are always different characters here.
    const QString value = parser.value(options.decimalSeparator);
    if (value == QLatin1String("."))
        return Separators{u'.', u','};
    if (value == QLatin1String(","))
        return Separators{u',', u'.'};
    refused = true;
    return std::nullopt;
}

// Empty for a value that cannot be a delimiter, which Run() turns into a usage error. The tab
// spellings come before the length test because "tab" and a backslash followed by "t" are longer
// than one character.
std::optional<char> DelimiterFrom(const QString &value)
{
    if (value == QLatin1String("tab") || value == QLatin1String("\\t") ||
        value == QLatin1String("\t"))
        return '\t';
    // Anything beyond ASCII is refused before the cast to char below, which would otherwise cut a
    // UTF-16 unit down to some unrelated byte.
    if (value.size() != 1 || value[0].unicode() >= 0x80)
        return std::nullopt;
    const auto c = static_cast<char>(value[0].unicode());
    if (!CanDelimit(c))
        return std::nullopt;
    return c;
}

// The --column arguments; a usage error's text in `error` otherwise.
std::optional<std::vector<ColumnName>> ColumnNamesFrom(const QStringList &values,
                                                       std::string &error)
{
    // Stays empty when --column is not given. That is a valid result, distinct from the empty
    // optional of an error.
    std::vector<ColumnName> names;
    for (const QString &value : values) {
        const std::optional<ColumnName> name = ColumnNameFrom(Utf8(value));
        if (!name) {
            // Lists the accepted names in the message, with ", " put before each one but the
            // first.
            std::string needed;
            for (const std::string_view column : NeededColumns())
                needed += (needed.empty() ? "" : ", ") + std::string(column);
            error = "--column takes NAME=HEADER, NAME one of " + needed;
            return std::nullopt;
        }
        // Duplicates are judged by the needed column, not by the header text: `yarn_weight=A`
        // followed by `yarn_weight=B` is refused, as nothing would say which of the two counts.
        if (std::ranges::any_of(
                names, [&name](const ColumnName &given) { return given.column == name->column; })) {
            error = "--column " + name->column + " given twice";
            return std::nullopt;
        }
        names.push_back(*name);
    }
    return names;
}

// Prints one density, or says why there is none. A package without a result gives ExitSomeNotOk,
// as a lot with such a row does; a wrong number of values or an unreadable number is a usage error
// and gives ExitTrouble.
int CalculateOnePackage(Shape shape, const QStringList &values, const Separators &separators)
{
    const QStringList names = ArgumentNames(shape);
    const char *shapeName = shape == Shape::Cylindrical ? "cylindrical" : "conical";
    // Checked before evaluating, so that invalidValue can index both `names` and `values` below.
    // Three values after "cylindrical" give "cylindrical takes 4 values: PACKAGE TUBE TRAVERSE
    // YARN".
    if (values.size() != names.size()) {
        return UsageError(Utf8(QStringLiteral("%1 takes %2 values: %3")
                                   .arg(QLatin1String(shapeName))
                                   .arg(names.size())
                                   .arg(names.join(u' '))));
    }
    std::vector<std::string> texts;
    for (const QString &value : values)
        texts.push_back(Utf8(value.trimmed()));
    // The views point into the strings of `texts`, so they are made only after the last push_back,
    // and `texts` must live until evaluate() has returned.
    const std::vector<std::string_view> views(texts.begin(), texts.end());
    PackageEvaluator evaluator(separators);
    const PackageResult result = evaluator.evaluate(shape, views);
    switch (result.status) {
    case PackageStatus::Ok:
        std::printf("%s\n", result.density.c_str());
        return FinishStandardOutput(ExitOk);
    case PackageStatus::NoRoomForYarn:
    case PackageStatus::NoYarnWeight:
        Complain(std::string(NoResultReason(result.status)));
        return ExitSomeNotOk;
    case PackageStatus::Overflow:
        Complain(EOverflow().message());
        return ExitSomeNotOk;
    case PackageStatus::Invalid:
        break;
    }
    // Reached only for an invalid value, as the other statuses return inside the switch. The
    // message pairs the argument's name with its text as typed, before trimming.
    return UsageError(Utf8(names[qsizetype(result.invalidValue)]) + ": invalid number '" +
                      Utf8(values[qsizetype(result.invalidValue)]) + "'");
}

// Where the lot's CSV goes: standard output, or FILE as every output of this
// program is written (TargetFile): a regular file replaced only when the lot
// has been read to its end, a device or FIFO written directly.
class LotOutput
{
public:
    // An empty path leaves `m_file` null, which stands for standard output in every method of this
    // class. Nothing is opened yet; open() reports a failure separately.
    explicit LotOutput(const QString &path)
    {
        if (!path.isEmpty())
            m_file = std::make_unique<output::TargetFile>(path);
    }

    bool open()
    {
        if (!m_file) {
            // Done before the first write, so that the lot's own line ends reach standard output
            // unchanged on Windows too.
            UseBinaryMode(stdout);
            return true;
        }
        if (m_file->open())
            return true;
        m_error = Utf8(m_file->error());
        return false;
    }
    bool write(std::string_view bytes)
    {
        // A failure is final: later calls write nothing, so the output never continues after a
        // gap, and `m_error` keeps the reason for the first failure.
        if (m_failed)
            return false;
        // A short count from fwrite() is a failure as well. An empty `bytes` compares 0 with 0 and
        // counts as written.
        const bool written =
            m_file ? m_file->write(bytes)
                   : std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
        m_failed = !written;
        if (m_failed)
            m_error = m_file ? Utf8(m_file->error()) : std::strerror(errno);
        return written;
    }
    bool failed() const { return m_failed; }
    // Ends the output: the file is committed, standard output flushed.
    bool commit()
    {
        // After a failed write the file is not committed, so an incomplete lot does not replace an
        // existing one. The error text from write() still stands for the caller to report.
        if (m_failed)
            return false;
        if (m_file) {
            if (!m_file->commit()) {
                m_error = Utf8(m_file->error());
                m_failed = true;
            }
        } else if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
            m_error = std::strerror(errno);
            m_failed = true;
        }
        return !m_failed;
    }
    // Gives up the file after a failed read. Standard output has no counterpart, as bytes already
    // passed on cannot be taken back.
    void cancel()
    {
        if (m_file)
            m_file->cancel();
    }
    std::string error() const { return m_error; }
    // Whether what is written may show on a terminal: a device (/dev/tty)
    // might, so the progress line keeps away from it too.
    bool toTerminal() const { return m_file ? m_file->direct() : IsTerminal(stdout); }
    // Whether an existing FILE is kept when the lot fails. CalculateLot() says "left as it was"
    // only then, as it would be untrue for a device or standard output, which may have received
    // rows.
    bool replacesFile() const { return m_file && !m_file->direct(); }
    std::string name() const
    {
        return m_file ? QuotedName(m_file->path()) : std::string("standard output");
    }

private:
    // Null for standard output.
    std::unique_ptr<output::TargetFile> m_file;
    bool m_failed = false;
    std::string m_error;
};

// What the command tells of a lot beside its rows.
struct LotReportRequest {
    // Set by --summary. It also makes the group table appear when the groups go to a file.
    bool summary = false;
    std::vector<std::string> groupBy; // empty: no groups
    QString groupsPath;               // empty: the groups as a table
};

// The lot's groups and run, gathered as its rows are handed on.
class LotFigures
{
public:
    // Keeps a reference to `request`, not a copy, so the request must outlive this object. In
    // CalculateLot() it belongs to the caller.
    LotFigures(const LotReportRequest &request, std::optional<DensityRange> range)
        : m_request(request), m_range(range)
    {
    }

    // Finds the grouping columns in the lot's header.
    void attach(DensityLot &lot)
    {
        // Must be called before the lot is fed, as the grouping columns are looked up when the
        // header arrives. The callback holds `this`, so this object has to stay in place and
        // outlive the reading.
        if (!m_request.groupBy.empty()) {
            lot.onHeader([this](const LotColumns &columns) {
                std::vector<std::size_t> keys = GroupColumns(columns, m_request.groupBy);
                // The names are copied as the header spells them, before `keys` is moved into the
                // groups; the table and the CSV need them after the lot has been read.
                for (const std::size_t column : keys)
                    m_keyNames.push_back(columns.name(column));
                m_groups.emplace(std::move(keys), m_range);
            });
        }
    }

    // Called once for a row the lot hands on. A group receives rows without a density too, as an
    // empty optional, so that it can count them; the run receives only densities. A row out of
    // range has a density and enters both, so the range does not narrow the statistics.
    void add(const LotRow &row)
    {
        const bool density = row.status == RowStatus::Ok || row.status == RowStatus::OutOfRange;
        if (m_groups)
            m_groups->add(row.cells, density ? std::optional(row.shownValue) : std::nullopt);
        if (m_request.summary && density)
            m_run.add(row.number, row.shownValue);
    }
    bool wanted() const { return m_request.summary || !m_request.groupBy.empty(); }
    // True once the header has been read with --group-by given. groups() dereferences `m_groups`
    // and may be called only then.
    bool grouped() const { return m_groups.has_value(); }

    std::vector<GroupFigures> groups() const { return m_groups->figures(); }
    const std::vector<std::string> &keyNames() const { return m_keyNames; }
    std::string runSummary(const Separators &separators) const
    {
        // The formatter gets a function to look up rows by index, so it can name the row of a
        // value without knowing LotRun.
        return FormatRunSummary(
            m_run.figures(), [this](std::size_t index) { return m_run.row(index); }, separators);
    }

private:
    const LotReportRequest &m_request;
    std::optional<DensityRange> m_range;
    std::optional<LotGroups> m_groups;
    std::vector<std::string> m_keyNames;
    LotRun m_run;
};

// Writes the groups' CSV to `path` as every output is written (TargetFile):
// a regular file replaced only when all is written, a device written directly.
bool WriteGroups(const QString &path, const std::string &text)
{
    output::TargetFile file(path);
    // Stops at the first step that fails, so commit() runs only after a complete write, and
    // file.error() tells of that step.
    if (!file.open() || !file.write(text) || !file.commit()) {
        Complain(QuotedName(path) + ": " + Utf8(file.error()));
        return false;
    }
    return true;
}

// The input of a lot: the file at `path`, or standard input for "-". False
// after a complaint.
bool OpenLotInput(const QString &path, const std::string &name, QFile &input)
{
    // The QFile gets no name for standard input, so `name` serves for the messages in both cases.
    const bool standardInput = path == QLatin1String("-");
    // QFile, so that any file name opens on Windows too.
    const QIODevice::OpenMode mode = QIODevice::ReadOnly | QIODevice::Unbuffered;
    // Set before the first read: in text mode Windows would drop the CRs and take Ctrl+Z for the
    // end of the lot.
    if (standardInput)
        UseBinaryMode(stdin);
    else
        input.setFileName(path);
#if defined(Q_OS_WIN)
    // Qt's FILE* opening of a pipe fails on Windows ("Unknown error"); the
    // descriptor opens it.
    const bool opened = standardInput ? input.open(_fileno(stdin), mode) : input.open(mode);
#else
    const bool opened = standardInput ? input.open(stdin, mode) : input.open(mode);
#endif
    if (!opened)
        Complain(name + ": " + Utf8(input.errorString()));
    return opened;
}

// The progress line of a lot: only for a file of known size, only on a
// terminal that shows nothing else.
class LotProgress
{
public:
    // Sets both members or neither, so the other methods test only `m_line`. A pipe or device is
    // no regular file and has no size to measure progress against. With the rows themselves going
    // to a terminal, the line would be mixed into them, hence the test of the output.
    LotProgress(const QString &path, const LotOutput &output)
    {
        const QFileInfo info(path);
        if (path != QLatin1String("-") && info.isFile() && IsTerminal(stderr) &&
            !output.toTerminal()) {
            m_line.emplace(stderr, static_cast<std::uint64_t>(info.size()));
            // From here on an interrupt erases the progress line before the program ends. The
            // handler's state is global, so one LotProgress at a time can have it.
            m_cleanup.emplace(stderr);
        }
    }

    void update(std::uint64_t bytesRead, std::uint64_t rows)
    {
        if (!m_line)
            return;
        m_line->update(bytesRead, rows);
        // The line may decide not to show itself, so the handler is told what is really on the
        // terminal rather than that update() was called.
        m_cleanup->setLineShown(m_line->shown());
    }
    void clear()
    {
        if (!m_line)
            return;
        m_line->clear();
        m_cleanup->setLineShown(false);
    }

private:
    std::optional<ProgressLine> m_line;
    std::optional<InterruptCleanup> m_cleanup;
};

// Reads the lot from `input` to its end, or until its output fails, which the
// output's commit reports. ExitOk, or ExitTrouble after a complaint.
int ReadLot(QFile &input, const std::string &name, DensityLot &lot, const LotOutput &output,
            LotProgress &progress)
{
    // One buffer serves all reads; memory does not grow with the size of the file.
    std::vector<char> chunk(ReadChunkBytes);
    std::uint64_t bytesRead = 0;
    try {
        // The lot's output callback returns nothing to the lot, so a failed write is noticed here,
        // before the next chunk is read.
        while (!output.failed()) {
            const qint64 got = input.read(chunk.data(), qint64(chunk.size()));
            if (got < 0) {
                Complain(name + ": " + Utf8(input.errorString()));
                return ExitTrouble;
            }
            if (got == 0) {
                // A read of 0 bytes is the end of the input. finish() hands on a last row that has
                // no line end; without it that row would be missing from both the output and the
                // counts.
                lot.finish();
                break;
            }
            bytesRead += std::uint64_t(got);
            lot.feed(std::string_view(chunk.data(), std::size_t(got)));
            // Comes after feed(), so the row count includes the rows completed by this chunk.
            progress.update(bytesRead, lot.summary().rows);
        }
        // After a failed output, reading on would only lose more.
    } catch (const LotError &error) {
        Complain(name + ": " + error.what());
        return ExitTrouble;
    } catch (const std::bad_alloc &) {
        Complain(name + ": a row does not fit in memory");
        return ExitTrouble;
    }
    // An empty file, or one of blank lines only, ends without an exception and is caught here. It
    // would otherwise pass as a lot of 0 rows, all of them ok.
    if (!lot.hasHeader()) {
        Complain(name + ": no header row");
        return ExitTrouble;
    }
    return ExitOk;
}

int CalculateLot(const QString &path, const QString &outputPath, const LotOptions &lotOptions,
                 const LotReportRequest &request)
{
    const bool standardInput = path == QLatin1String("-");
    const std::string name = standardInput ? "standard input" : QuotedName(path);
    // Canonical paths see through symbolic links and "..", so two spellings of one file are
    // recognised. The canonical path of a missing file is empty, so without the exists() test a
    // missing lot and a new output would compare as equal.
    if (!standardInput && !outputPath.isEmpty() && QFileInfo(path).exists() &&
        QFileInfo(path).canonicalFilePath() == QFileInfo(outputPath).canonicalFilePath()) {
        Complain(name + " is both the lot and the output");
        return ExitTrouble;
    }
    // The groups file usually does not exist yet, so absolute paths are compared here, which need
    // no existing file. Standard input and an output that is not given are passed over.
    if (!request.groupsPath.isEmpty()) {
        const QString groups = QFileInfo(request.groupsPath).absoluteFilePath();
        for (const QString &other : {path, outputPath}) {
            if (!other.isEmpty() && other != QLatin1String("-") &&
                QFileInfo(other).absoluteFilePath() == groups) {
                Complain(QuotedName(request.groupsPath) + " is both the groups and " +
                         (other == path ? "the lot" : "the output"));
                return ExitTrouble;
            }
        }
    }
    // The input is opened before the output, so a mistyped lot name leaves the output file
    // untouched.
    QFile input;
    if (!OpenLotInput(path, name, input))
        return ExitTrouble;
    LotOutput output(outputPath);
    if (!output.open()) {
        Complain(output.name() + ": " + output.error());
        return ExitTrouble;
    }

    // Created after the output is open, since whether to show progress depends on where the output
    // goes.
    LotProgress progress(path, output);
    LotFigures figures(request, lotOptions.range);
    // The lot calls back into `output` and `figures` by reference. Both are declared before it and
    // so are destroyed after it. When neither a summary nor groups are wanted, it gets an empty
    // row handler and no figures are gathered.
    DensityLot lot(
        lotOptions, [&output](std::string_view bytes) { output.write(bytes); },
        figures.wanted()
            ? DensityLot::RowHandler([&figures](const LotRow &row) { figures.add(row); })
            : DensityLot::RowHandler());
    figures.attach(lot);
    const int result = ReadLot(input, name, lot, output, progress);
    // Erases the progress line before the summary or the group table is written to the same
    // standard error.
    progress.clear();
    if (result != ExitOk) {
        // A lot that was not read to its end is discarded instead of replacing FILE with the rows
        // read so far.
        output.cancel();
        if (output.replacesFile())
            Complain(output.name() + " left as it was");
        return result;
    }
    // Also reports a write that failed during reading, for which ReadLot() stopped early without a
    // complaint. Summary and groups come after this, so none are given for a lot that was not
    // written.
    if (!output.commit()) {
        Complain(output.name() + ": write error: " + output.error());
        if (output.replacesFile())
            Complain(output.name() + " left as it was");
        return ExitTrouble;
    }
    // The separators the lot was read with, so that the figures are in the same number format as
    // its rows; the default ones when the lot has none to give.
    const Separators separators = lot.separators().value_or(Separators{});
    if (request.summary) {
        std::fputs(FormatSummary(lot.summary(), separators).c_str(), stderr);
        std::fputs(figures.runSummary(separators).c_str(), stderr);
    }
    if (figures.grouped()) {
        const std::vector<GroupFigures> groups = figures.groups();
        const StatisticsFormat format{separators, lotOptions.range.has_value()};
        if (!request.groupsPath.isEmpty()) {
            std::string text;
            WriteGroupsCsv(text, groups, figures.keyNames(), lot.delimiter(), lot.crlf(), format);
            // The lot has already been committed at this point: a groups file that fails gives
            // ExitTrouble, but the lot's output stays.
            if (!WriteGroups(request.groupsPath, text))
                return ExitTrouble;
        }
        // The table is the only place for the groups without --groups, and an addition to the file
        // with --summary.
        if (request.groupsPath.isEmpty() || request.summary)
            std::fputs(FormatGroupTable(groups, figures.keyNames(), format).c_str(), stderr);
    }
    // Decided by the counts, where ok must equal rows: 9 ok out of 10 gives ExitSomeNotOk, also
    // when the tenth is merely out of range. A header without rows compares 0 with 0 and gives
    // ExitOk.
    return lot.summary().allOk() ? ExitOk : ExitSomeNotOk;
}

// Parses the command line, rejects what does not fit together, and hands over to
// CalculateOnePackage() or CalculateLot(). Arguments are checked before a file is opened, so a
// usage error leaves files as they were.
int Run(int argc, char *argv[])
{
    // Has to exist before QCoreApplication::arguments() is called below.
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QString::fromLatin1(ProgramName()));
    QCoreApplication::setApplicationVersion(QStringLiteral(VARLO_VERSION));

    Options options;
    options.helpAll.setFlags(QCommandLineOption::HiddenFromHelp);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "The average winding density in g/dm3 of yarn packages, exactly as the Varlo "
        "Calculator windows show it: of one package given by its values, or of every "
        "package of a lot in a CSV file (or '-' for standard input), written back as CSV "
        "with the columns 'density' and 'status' added.\n\n"
        "A lot's number format is the file's own, whoever reads it: ',' decimals in a "
        "';'-delimited file, '.' in a ','-delimited one; values given as arguments follow "
        "the locale. Thousands separators count only between groups of three digits.\n\n"
        "Line ends may be LF, CRLF or CR; a first line 'sep=X' names the delimiter; UTF-16 "
        "with a byte-order mark is read and written back as UTF-8, any other text passes "
        "through byte for byte.\n\n"
        "Exit status: 0 when every package gives a density (in range), 1 when any does "
        "not, 2 for a usage, input or output error.");
    // An option missing here is unknown to the parser, even when it is a member of Options.
    parser.addOptions({options.help, options.helpAll, options.version, options.output,
                       options.summary, options.range, options.delimiter, options.column,
                       options.decimalSeparator, options.groupBy, options.groups});
    parser.addPositionalArgument("FILE", "A CSV file with a header row, or '-'.",
                                 "FILE | cylindrical PACKAGE TUBE TRAVERSE YARN | conical "
                                 "MAXPACKAGE MINPACKAGE TRAVERSE MAXTUBE MINTUBE YARN");

    const QStringList arguments = QCoreApplication::arguments();
    // For a single package, everything after the shape is a value, so "-5" reaches the evaluator
    // as a number instead of being refused as an option. For a lot, options may also follow the
    // file name, as in `lot.csv --summary`.
    const bool singlePackage = AsksForSinglePackage(arguments, options);
    parser.setOptionsAfterPositionalArgumentsMode(
        singlePackage ? QCommandLineParser::ParseAsPositionalArguments
                      : QCommandLineParser::ParseAsOptions);
    // parse() rather than process(), which would print Qt's own messages and exit by itself; the
    // wording and the exit status are chosen here.
    if (!parser.parse(arguments))
        return UsageError(ParseErrorText(parser));
    // Help and version come before the checks of the other arguments, so they work without a file
    // or package.
    if (parser.isSet(options.help) || parser.isSet(options.helpAll))
        return PrintAndExit(Utf8(parser.helpText()));
    if (parser.isSet(options.version))
        return PrintAndExit(std::string(ProgramName()) + " " + VARLO_VERSION + "\n");

    bool refused = false;
    const std::optional<Separators> given = GivenSeparators(parser, options, refused);
    if (refused)
        return UsageError("--decimal-separator takes '.' or ','");
    // Values typed on the command line are the user's, in the user's format.
    const Separators argumentSeparators = given.value_or(SeparatorsOf(QLocale::system()));
    QStringList positional = parser.positionalArguments();

    if (singlePackage) {
        // A lot option beside a shape is refused rather than ignored. Its long name is the last in
        // names(), as "output" comes after "o".
        for (const QCommandLineOption *lotOnly :
             {&options.summary, &options.range, &options.delimiter, &options.output,
              &options.column, &options.groupBy, &options.groups}) {
            if (parser.isSet(*lotOnly))
                return UsageError("--" + Utf8(lotOnly->names().constLast()) +
                                  " is for a CSV file, not a single package");
        }
        // The dereference holds because AsksForSinglePackage() has found a shape in this position.
        // takeFirst() removes it and leaves only the values for CalculateOnePackage().
        const Shape shape = *ShapeArgument(positional.takeFirst());
        return CalculateOnePackage(shape, positional, argumentSeparators);
    }

    if (positional.size() != 1)
        return UsageError(positional.isEmpty() ? "no CSV file or package given"
                                               : "one CSV file at a time");
    // Takes `given`, not `argumentSeparators`: when it is empty the lot's file decides, and the
    // locale must not slip in.
    LotOptions lotOptions{given, std::nullopt, std::nullopt};
    if (parser.isSet(options.delimiter)) {
        // Empty means "detect from the header" to the lot, so a refused value has to be stopped
        // here or it would silently turn into detection.
        lotOptions.delimiter = DelimiterFrom(parser.value(options.delimiter));
        if (!lotOptions.delimiter)
            return UsageError("--delimiter takes one punctuation character or 'tab'");
    }
    std::string columnError;
    const std::optional<std::vector<ColumnName>> columnNames =
        ColumnNamesFrom(parser.values(options.column), columnError);
    if (!columnNames)
        return UsageError(columnError);
    lotOptions.columnNames = *columnNames;
    if (parser.isSet(options.range)) {
        // The bounds are typed by the user and so are read in the argument format, even if the
        // lot's file uses another one: with a comma locale, "0,35:0,40" works for a '.'-decimal
        // file too.
        lotOptions.range = ReadRangeArgument(Utf8(parser.value(options.range)), argumentSeparators);
        if (!lotOptions.range)
            return UsageError("--range takes LOW:HIGH, two numbers with LOW not above HIGH");
    }
    LotReportRequest request;
    request.summary = parser.isSet(options.summary);
    if (parser.isSet(options.groupBy)) {
        // split() keeps empty parts, so "a,,b" and an empty value both produce an empty name and
        // are refused below. An empty `groupBy` therefore means that --group-by was not given.
        for (const QString &name : parser.value(options.groupBy).split(u','))
            request.groupBy.push_back(Utf8(name.trimmed()));
        if (std::ranges::any_of(request.groupBy, [](const std::string &n) { return n.empty(); }))
            return UsageError("--group-by takes column names separated by ','");
    }
    if (parser.isSet(options.groups)) {
        // Relies on `groupBy` having been filled above, so the two blocks must keep this order.
        if (request.groupBy.empty())
            return UsageError("--groups needs --group-by");
        request.groupsPath = parser.value(options.groups);
        // An empty path stands for the table on standard error in LotReportRequest, so an empty
        // file name must not get through.
        if (request.groupsPath.isEmpty())
            return UsageError("--groups takes a file name");
    }
    // The value of --output is empty when the option is not given, which LotOutput takes as
    // standard output.
    return CalculateLot(positional.first(), parser.value(options.output), lotOptions, request);
}

} // namespace

// Turns exceptions from Run() into a message and ExitTrouble. ReadLot() has already handled those
// it expects from a lot, LotError and std::bad_alloc, with a message that names the input.
int main(int argc, char *argv[])
{
    // Whatever escapes is a fault of this program: one line, and the exit
    // status of trouble, not a core dump.
    try {
        return Run(argc, argv);
    } catch (const std::exception &error) {
        Complain(std::string("unexpected error: ") + error.what());
    } catch (...) {
        Complain("unexpected error");
    }
    return ExitTrouble;
}
