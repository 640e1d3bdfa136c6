#!/usr/bin/env bash
# Time and peak memory of varlo-density on generated cylindrical lots: one
# million rows (aim: at most 1.5 s and 20 MiB resident), then ten million
# rows, whose peak memory should match the first run's.
#
#   bench/density_csv.sh [BUILD_DIR] [WORK_DIR]    defaults: build, a temporary folder
#
# Not a test: the figures depend on the machine; read them.
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$top/build}
command=$build/cli/varlo-density
[ -x "$command" ] || { echo "no $command; build the target varlo-density first" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 2; }
work=${2:-$(mktemp -d)}
mkdir -p "$work"
[ -n "${2:-}" ] || trap 'rm -rf "$work"' EXIT

measure() {
    local rows=$1 file=$work/lot-$1.csv
    "$top/bench/generate_lot.sh" "$rows" "$file"
    local size
    size=$(stat -c %s "$file")
    # Exit status 1: the odd rows are not ok.
    /usr/bin/time -v "$command" --decimal-separator . "$file" > "$work/out.csv" 2> "$work/time.txt" || true
    local elapsed cpu rss
    elapsed=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/time.txt")
    cpu=$(awk -F': ' '/User time|System time/ { sum += $2 } END { print sum }' "$work/time.txt")
    rss=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time.txt")
    printf '%9d rows  %4d MiB in  %s elapsed  %6.2f s CPU  %5.1f MiB max RSS  %d rows out\n' \
        "$rows" $((size / 1048576)) "$elapsed" "$cpu" \
        "$(awk -v kb="$rss" 'BEGIN { print kb / 1024 }')" $(($(wc -l < "$work/out.csv") - 1))
    rm -f "$file" "$work/out.csv"
}

measure 1000000
measure 10000000
