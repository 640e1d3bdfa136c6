#!/usr/bin/env bash
# The lot window grouping a lot and drawing its run, beside varlo-density on
# the same file: a million rows of bench/generate_spindle_lot.py, read in the
# window with the Groups and run dock shown, grouped by machine and spindle and
# the run chart drawn (aim: at most 1.5 times the command's time), against the
# command reading it with the same band, and the command grouping it with its
# run (--group-by machine,spindle --summary), the same work as the window's.
# The window twice: grouped once the lot is shown (a user opening the dock
# then), and already grouped with the run in sight when the lot is opened.
#
#   bench/lot_window_groups.sh [BUILD_DIR] [ROWS] [RUNS]    defaults: build, 1000000, 5
#
# The programs run in turns, RUNS times each; the figures are medians. Needs a
# build configured with -DVARLO_BENCHMARKS=ON (for lot_window_probe) and
# /usr/bin/time. Not a test: the figures depend on the machine; read them.
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$top/build}
rows=${2:-1000000}
runs=${3:-5}
# shellcheck source=bench/lot_window/common.sh
. "$top/bench/lot_window/common.sh"
/usr/bin/python3 "$top/bench/generate_spindle_lot.py" "$rows" "$work/lot.csv"

# Elapsed seconds and max RSS in MiB of a run of "$@".
measure() {
    # Exit status 1 from the command: the typing error lies out of the band.
    /usr/bin/time -f '%e %M' "$@" >/dev/null 2>"$work/time.txt" || true
    tail -n 1 "$work/time.txt" | awk '{ print $1, $2 / 1024 }'
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
: >"$work/figures"
for _ in $(seq "$runs"); do
    echo "$(measure "$command" --range 350:450 "$work/lot.csv")" \
        "$(measure "$command" --range 350:450 --group-by machine,spindle --summary "$work/lot.csv")" \
        "$(measure "$probe" "$work/lot.csv" --group-by machine,spindle)" \
        "$(measure "$probe" "$work/lot.csv" --grouped machine,spindle)" >>"$work/figures"
done
column() { awk -v c="$1" '{ print $c }' "$work/figures"; }
plain=$(column 1 | median)
grouped=$(column 3 | median)
window=$(column 5 | median)
before=$(column 7 | median)
printf '%d rows, %d MiB, %d runs each, load average %s before, %s after\n' "$rows" \
    $(($(stat -c %s "$work/lot.csv") / 1048576)) "$runs" "$load_before" "$(cut -d' ' -f1-3 /proc/loadavg)"
printf 'varlo-density --range:                       %6.2f s  %6.1f MiB\n' "$plain" "$(column 2 | median)"
printf 'varlo-density --group-by ... --summary:      %6.2f s  %6.1f MiB\n' "$grouped" "$(column 4 | median)"
printf 'lot window, grouped, run chart drawn:        %6.2f s  %6.1f MiB\n' "$window" "$(column 6 | median)"
printf 'lot window grouped before, the lot opened:   %6.2f s  %6.1f MiB\n' "$before" "$(column 8 | median)"
awk -v w="$window" -v b="$before" -v p="$plain" -v g="$grouped" 'BEGIN {
    printf "ratio window / command: %.2f (aim: at most 1.5); window / grouping command: %.2f\n", w / p, w / g
    printf "grouped before: window / command %.2f, window / grouping command %.2f\n", b / p, b / g }'
