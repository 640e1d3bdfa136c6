#pragma once

// What the CSV reader learns from libcsv's parser, which its interface does
// not tell: whether a record has begun, and whether the input stands inside a
// cell's quotes. Both read fields of libcsv's struct, and its states by their
// values in its source; tests/lot/csv_parser_state_test.cpp fails when a
// libcsv release changes them.

#include <csv.h>

namespace varlo::lot
{

// libcsv's state for a cell that has begun (FIELD_BEGUN in its source); 0 is
// its ROW_NOT_BEGUN.
inline constexpr int LibcsvFieldBegun = 2;

inline bool RecordBegun(const csv_parser &parser)
{
    return parser.pstate != 0;
}

inline bool InsideQuotes(const csv_parser &parser)
{
    return parser.quoted != 0 && parser.pstate == LibcsvFieldBegun;
}

} // namespace varlo::lot
