#!/usr/bin/env bash
# The lot window on a generated lot of a million rows beside varlo-density on
# the same file: the window's time to read it, fill its table and draw its
# histogram (aim: at most twice the command's time), its peak resident memory
# (aim: at most 250 MiB), and the longest the window stopped answering while
# it read (aim: under 50 ms) and to show the lot once read.
#
#   bench/lot_window.sh [BUILD_DIR] [ROWS] [RUNS]    defaults: build, 1000000, 9
#
# The two programs run in turns, RUNS times each; the figures are medians (the
# stalls: the longest of all runs), as a single run on a shared machine can be
# off by half.
#
# Needs a build configured with -DVARLO_BENCHMARKS=ON (for lot_window_probe)
# and /usr/bin/time. Not a test: the figures depend on the machine; read them.
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$top/build}
rows=${2:-1000000}
runs=${3:-9}
# shellcheck source=bench/lot_window/common.sh
. "$top/bench/lot_window/common.sh"
"$top/bench/generate_lot.sh" "$rows" "$work/lot.csv"

seconds() { sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$1" |
    awk -F: '{ print (NF == 3) ? $1 * 3600 + $2 * 60 + $3 : $1 * 60 + $2 }'; }
mib() { sed -n 's/.*Maximum resident set size (kbytes): //p' "$1" | awk '{ print $1 / 1024 }'; }

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
largest() { sort -g | tail -1; }

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
: >"$work/figures"
for _ in $(seq "$runs"); do
    # Exit status 1 from the command: the odd rows are not ok.
    /usr/bin/time -v "$command" "$work/lot.csv" >/dev/null 2>"$work/command.txt" || true
    /usr/bin/time -v "$probe" "$work/lot.csv" >"$work/probe.out" 2>"$work/probe.txt"
    read -r _ shown _ loaded _ drawn _ stall _ showing <"$work/probe.out"
    echo "$(seconds "$work/command.txt") $(mib "$work/command.txt") $(seconds "$work/probe.txt")" \
        "$(mib "$work/probe.txt") $shown $loaded $drawn $stall $showing" >>"$work/figures"
done
column() { awk -v c="$1" '{ print $c }' "$work/figures"; }
command_s=$(column 1 | median)
window_s=$(column 3 | median)
printf '%d rows, %d MiB, %d runs each, load average %s before, %s after\n' "$rows" \
    $(($(stat -c %s "$work/lot.csv") / 1048576)) "$runs" "$load_before" "$(cut -d' ' -f1-3 /proc/loadavg)"
printf 'varlo-density:  %6.2f s  %6.1f MiB max RSS   (median)\n' "$command_s" "$(column 2 | largest)"
printf 'lot window:     %6.2f s  %6.1f MiB max RSS   (median; %d rows shown; read after %d ms, drawn after %d ms)\n' \
    "$window_s" "$(column 4 | largest)" "$(column 5 | largest)" "$(column 6 | median)" "$(column 7 | median)"
printf 'event loop:     longest stall while reading %d ms; showing the lot once read %d ms   (longest of all runs)\n' \
    "$(column 8 | largest)" "$(column 9 | largest)"
awk -v w="$window_s" -v c="$command_s" 'BEGIN { printf "ratio window / command: %.2f (aim: at most 2)\n", w / c }'
paste -d' ' <(column 3) <(column 1) | awk '{ r[NR] = $1 / $2 } END {
    printf "single-run ratios:"; for (i = 1; i <= NR; ++i) printf " %.2f", r[i]; print "" }'
