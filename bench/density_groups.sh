#!/usr/bin/env bash
# Time and peak memory of varlo-density grouping a lot by two columns, against
# the same lot read without groups: a million rows of
# bench/generate_spindle_lot.py by machine and spindle (aim: at most 25 % more
# time, and memory as flat as without groups), then with --summary, whose run
# holds every density, and ten million rows grouped, whose peak memory should
# match the first.
#
#   bench/density_groups.sh [BUILD_DIR] [WORK_DIR] [RUNS]    defaults: build, a temporary folder, 5
#
# Not a test: the figures depend on the machine; read them. Each figure is the
# median of RUNS runs.
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$top/build}
command=$build/cli/varlo-density
[ -x "$command" ] || { echo "no $command; build the target varlo-density first" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 2; }
work=${2:-$(mktemp -d)}
runs=${3:-5}
mkdir -p "$work"
[ -n "${2:-}" ] || trap 'rm -rf "$work"' EXIT

# Prints "elapsed-seconds max-RSS-KiB", the medians of $runs runs.
measure() {
    local i
    for ((i = 0; i < runs; ++i)); do
        # Exit status 1: the typing error lies out of the band.
        /usr/bin/time -f '%e %M' "$command" "$@" >/dev/null 2>"$work/time.txt" || true
        tail -n 1 "$work/time.txt"
    done | sort -n | awk '{ t[NR] = $1; m[NR] = $2 } END { i = int((NR + 1) / 2); print t[i], m[i] }'
}

report() {
    local label=$1 base=$2 figures=$3
    awk -v label="$label" -v base="$base" -v f="$figures" 'BEGIN {
        split(base, b, " "); split(f, x, " ");
        printf "%-44s %6.2f s  %+6.1f %%  %7.1f MiB max RSS\n", label, x[1],
            b[1] > 0 ? 100 * (x[1] - b[1]) / b[1] : 0, x[2] / 1024 }'
}

for rows in 1000000 10000000; do
    lot=$work/lot-$rows.csv
    /usr/bin/python3 "$top/bench/generate_spindle_lot.py" "$rows" "$lot"
    printf '%d rows, %d MiB, %d runs each, load %s\n' "$rows" $(($(stat -c %s "$lot") / 1048576)) \
        "$runs" "$(cut -d' ' -f1-3 /proc/loadavg)"
    plain=$(measure --range 350:450 "$lot")
    report "without groups" "$plain" "$plain"
    report "--group-by machine,spindle --groups FILE" "$plain" \
        "$(measure --range 350:450 --group-by machine,spindle --groups "$work/groups.csv" "$lot")"
    if [ "$rows" -eq 1000000 ]; then
        report "--summary (the run)" "$plain" "$(measure --range 350:450 --summary "$lot")"
        report "--group-by machine,spindle --summary" "$plain" \
            "$(measure --range 350:450 --group-by machine,spindle --summary "$lot")"
    fi
    rm -f "$lot"
done
