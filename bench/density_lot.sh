#!/usr/bin/env bash
# varlo-density against the plain ways of checking a lot, side by side on the
# same generated file: a gawk one-liner and Python's csv module, each computing
# the cylindrical density in double precision. Prints wall and CPU time, peak
# memory, the ratios to gawk and Python, the rows where the densities differ,
# and the machine's load while it ran.
#
#   bench/density_lot.sh [BUILD_DIR] [ROWS] [WORK_DIR]    defaults: build, 2000000, a temporary folder
#
# Aims: varlo-density at most 0.25 x gawk's wall time, at most 20 MiB peak
# resident memory. Not a test: the figures depend on the machine; read them.
# The rows differ where the windows' single-precision volume moves the shown
# tenth, about one row in 10,000.
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$top/build}
rows=${2:-2000000}
command=$build/cli/varlo-density
[ -x "$command" ] || { echo "no $command; build the target varlo-density first" >&2; exit 2; }
for tool in /usr/bin/time gawk python3; do
    command -v "$tool" > /dev/null || { echo "needs $tool (tools/setup test installs it)" >&2; exit 2; }
done
work=${3:-$(mktemp -d)}
mkdir -p "$work"
[ -n "${3:-}" ] || trap 'rm -rf "$work"' EXIT
lot=$work/lot.csv

# Varied one-decimal values: package 150-300, tube 30-80, traverse 100-250,
# weight 800-3000 (22,001 different weights).
gawk -v rows="$rows" 'BEGIN {
    srand(20261212);
    print "package_diameter,tube_diameter,traverse,yarn_weight";
    for (i = 0; i < rows; ++i)
        printf "%.1f,%.1f,%.1f,%.1f\n", 150 + rand() * 150, 30 + rand() * 50,
               100 + rand() * 150, 800 + rand() * 2200;
}' > "$lot"

cat > "$work/density.py" <<'PYTHON'
import csv, sys
QUARTER_PI = 0.785398163397448309628
with open(sys.argv[1], newline="") as source:
    reader = csv.reader(source)
    writer = csv.writer(sys.stdout, lineterminator="\n")
    writer.writerow(next(reader) + ["density", "status"])
    for row in reader:
        d, t, l, w = (float(v) for v in row)
        volume = QUARTER_PI * (d * d - t * t) * l
        writer.writerow(row + ["%.1f" % (w * 1000000 / volume), "ok"])
PYTHON

# Runs a command under /usr/bin/time, its output to $work/NAME.csv; prints
# "wall cpu rss_kib".
measure() {
    local name=$1
    shift
    /usr/bin/time -f '%e %U %S %M' -o "$work/$name.time" "$@" > "$work/$name.csv"
    awk '{ printf "%s %.2f %d\n", $1, $2 + $3, $4 }' "$work/$name.time"
}

load_before=$(cut -d' ' -f1 /proc/loadavg)
read -r v_wall v_cpu v_rss < <(measure varlo "$command" "$lot")
read -r g_wall g_cpu g_rss < <(measure gawk gawk -F, -v OFS=, '
    NR == 1 { print $0, "density", "status"; next }
    { printf "%s,%.1f,ok\n", $0, $4 * 1000000 / (0.785398163397448309628 * ($1 * $1 - $2 * $2) * $3) }' \
    "$lot")
read -r p_wall p_cpu p_rss < <(measure python /usr/bin/python3 "$work/density.py" "$lot")
load_after=$(cut -d' ' -f1 /proc/loadavg)

differ() { cmp -l "$work/varlo.csv" "$1" > /dev/null 2>&1 && echo 0 || \
    paste -d'\n' "$work/varlo.csv" "$1" | awk 'NR % 2 { a = $0; next } a != $0 { ++n } END { print n + 0 }'; }

printf '%d rows, %d MiB, load %s before and %s after\n' "$rows" \
    $(($(stat -c %s "$lot") / 1048576)) "$load_before" "$load_after"
printf '%-14s %8s %8s %9s\n' "" "wall s" "CPU s" "RSS MiB"
for who in varlo-density:v gawk:g python3-csv:p; do
    name=${who%%:*} p=${who##*:}
    wall=${p}_wall cpu=${p}_cpu rss=${p}_rss
    printf '%-14s %8.2f %8.2f %9.1f\n' "$name" "${!wall}" "${!cpu}" "$(awk -v k="${!rss}" 'BEGIN { print k / 1024 }')"
done
awk -v vw="$v_wall" -v vc="$v_cpu" -v gw="$g_wall" -v gc="$g_cpu" -v pw="$p_wall" -v pc="$p_cpu" 'BEGIN {
    printf "varlo-density / gawk:    %.2f x wall, %.2f x CPU (aim: at most 0.25 x wall)\n", vw / gw, vc / gc;
    printf "varlo-density / python3: %.2f x wall, %.2f x CPU\n", vw / pw, vc / pc;
}'
echo "rows whose density differs from gawk's: $(differ "$work/gawk.csv"), from Python's: $(differ "$work/python.csv")"
