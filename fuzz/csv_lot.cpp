// The CSV lot reading of varlo-density on arbitrary bytes: no crash, no
// exception but a lot error (a bad header, an unterminated quote), output that does not depend on
// how the input arrives, the same records from the reader's own line splitter as from libcsv
// alone, and output that reads back as the input's rows, each with its cells unchanged and a
// density and a status behind them.
#include "fuzz/fuzz_support.h"

#include "lot/csv_reader.h"
#include "lot/lot.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace varlo;
using namespace varlo::lot;

namespace
{

using Records = std::vector<std::vector<std::string>>;

Records Read(std::string_view bytes, std::optional<char> delimiter, char *detected = nullptr,
             bool parserOnly = false, std::size_t chunk = 0)
{
    Records records;
    CsvReader reader(
        [&records](const std::vector<std::string_view> &cells) {
            bool blank = true;
            for (const std::string_view cell : cells)
                blank = blank && cell.empty();
            if (!blank)
                records.emplace_back(cells.begin(), cells.end());
        },
        delimiter);
    reader.setParserOnly(parserOnly);
    if (chunk == 0)
        chunk = bytes.size() + 1;
    for (std::size_t at = 0; at < bytes.size(); at += chunk)
        reader.feed(bytes.substr(at, chunk));
    reader.finish();
    if (detected != nullptr)
        *detected = reader.delimiter();
    return records;
}

struct Run {
    std::string output;
    bool headerError = false;
    bool lotError = false;
    LotSummary summary;
};

Run Lot(std::string_view input, const LotOptions &options, std::size_t chunk)
{
    Run run;
    DensityLot lot(options, [&run](std::string_view bytes) { run.output += bytes; });
    try {
        for (std::size_t at = 0; at < input.size(); at += chunk)
            lot.feed(input.substr(at, chunk));
        lot.finish();
    } catch (const LotHeaderError &) {
        run.headerError = true;
    } catch (const LotError &) {
        run.lotError = true;
    }
    run.summary = lot.summary();
    return run;
}

bool KnownStatus(const std::string &status)
{
    return status == "ok" || status == "no result: no room for yarn" ||
           status == "no result: no yarn weight" || status == "overflow" ||
           status == "out of range" || status.starts_with("invalid: ");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    // The first byte picks the separators, a delimiter and a range; the second
    // the size of the chunks the input arrives in.
    const std::uint8_t selector = data[0];
    LotOptions options{fuzz::separatorsFor(selector), std::nullopt, std::nullopt};
    if (selector & 0x80)
        options.separators.reset(); // the file's own
    if (selector & 0x10)
        options.delimiter = (selector & 0x20) ? ';' : '|';
    if (selector & 0x40)
        options.range = DensityRange{350.0, 450.0};
    const std::size_t chunk = std::size_t{data[1]} + 1;
    const std::string_view input(reinterpret_cast<const char *>(data + 2), size - 2);

    const Run whole = Lot(input, options, input.size() + 1);
    const Run pieces = Lot(input, options, chunk);
    fuzz::check(whole.output == pieces.output && whole.headerError == pieces.headerError &&
                    whole.lotError == pieces.lotError,
                "the output depends on how the input arrives");
    if (whole.headerError) {
        fuzz::check(whole.output.empty(), "output before a header error");
        return 0;
    }
    if (whole.lotError)
        return 0; // the rows before the error were written; the rest is not read

    char delimiter = ',';
    const Records in = Read(input, options.delimiter, &delimiter);
    // The reader's own line splitter and libcsv alone give the same records.
    fuzz::check(Read(input, options.delimiter, nullptr, true, chunk) == in,
                "the line splitter and libcsv disagree");
    const Records out = Read(whole.output, delimiter);
    fuzz::check(out.size() == in.size(), "rows lost or added");
    fuzz::check(whole.summary.rows + (in.empty() ? 0 : 1) == in.size(), "rows miscounted");
    if (in.empty())
        return 0;
    const std::size_t width = in[0].size();
    for (std::size_t r = 0; r < in.size(); ++r) {
        const std::vector<std::string> &source = in[r];
        const std::vector<std::string> &row = out[r];
        fuzz::check(row.size() == std::max(source.size(), width) + 2, "a row has the wrong width");
        for (std::size_t c = 0; c < row.size(); ++c) {
            const std::size_t from = c < width ? c : c - 2;
            if (c == width || c == width + 1)
                continue;
            const std::string expected = from < source.size() ? source[from] : std::string();
            fuzz::check(row[c] == expected, "a cell changed on its way through");
        }
        if (r == 0)
            continue;
        const std::string &density = row[width];
        const std::string &status = row[width + 1];
        fuzz::check(KnownStatus(status), "an unknown status");
        fuzz::check(density.empty() == (status != "ok" && status != "out of range"),
                    "a density without a result, or a result without a density");
    }
    return 0;
}
