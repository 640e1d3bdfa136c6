#!/usr/bin/env bash
# Start-up of the Windows build under Wine, as bench/startup/run.sh measures the
# Linux one: the time until the main window is viewable on the X server, the
# CPU time the process had used by then and the resident memory a second
# later, median of repeated runs, beside a minimal Qt Widgets window built the
# same way (tests/windows builds it as startup_floor). Both include Wine's own
# start, so the ratio is the figure to read.
#
#   bench/startup/windows.sh [WINDOWS_BUILD_DIR] [RUNS]   (defaults: build-windows, 15)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=$(cd "${1:-$here/../../build-windows}" && pwd)
runs=${2:-15}
aim=1.25

if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24" "$0" "$build" "$runs"
fi

program=$build/app/varlo-calculator.exe
floor=$build/tests/windows/startup_floor.exe
for file in "$program" "$floor" "$build/wine-run"; do
    [ -e "$file" ] || { echo "no $file: build the Windows tree first (tools/build-windows)" >&2; exit 1; }
done
tools=$build/bench-startup
mkdir -p "$tools"
if [ ! -x "$tools/startup_probe" ] || [ "$here/startup_probe.cpp" -nt "$tools/startup_probe" ]; then
    g++ -std=c++20 -O2 -Wall -Wextra -Werror "$here/startup_probe.cpp" -lX11 -o "$tools/startup_probe"
fi

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

: >"$tools/windows-program.txt"
: >"$tools/windows-floor.txt"
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
# The first runs start Wine's own processes and fill the page cache.
"$tools/startup_probe" 'Varlo Package Density Calculator' "$build/wine-run" "$program" >/dev/null
"$tools/startup_probe" 'Varlo Startup Floor' "$build/wine-run" "$floor" >/dev/null
for _ in $(seq "$runs"); do
    "$tools/startup_probe" 'Varlo Package Density Calculator' "$build/wine-run" "$program" \
        >>"$tools/windows-program.txt"
    "$tools/startup_probe" 'Varlo Startup Floor' "$build/wine-run" "$floor" >>"$tools/windows-floor.txt"
done

program_ms=$(cut -d' ' -f1 "$tools/windows-program.txt" | median)
program_kib=$(cut -d' ' -f2 "$tools/windows-program.txt" | median)
program_cpu=$(cut -d' ' -f3 "$tools/windows-program.txt" | median)
floor_ms=$(cut -d' ' -f1 "$tools/windows-floor.txt" | median)
floor_kib=$(cut -d' ' -f2 "$tools/windows-floor.txt" | median)
floor_cpu=$(cut -d' ' -f3 "$tools/windows-floor.txt" | median)

printf 'under Wine, median of %d runs\n' "$runs"
printf '%-28s %14s %14s %16s\n' "" "viewable (ms)" "CPU (ms)" "resident (KiB)"
printf '%-28s %14s %14s %16s\n' "varlo-calculator.exe" "$program_ms" "$program_cpu" "$program_kib"
printf '%-28s %14s %14s %16s\n' "minimal Qt Widgets window" "$floor_ms" "$floor_cpu" "$floor_kib"
awk -v a="$program_ms" -v b="$floor_ms" -v c="$program_kib" -v d="$floor_kib" \
    -v e="$program_cpu" -v f="$floor_cpu" -v aim="$aim" \
    'BEGIN { printf "%-28s %14.2f %14.2f %16.2f   (aim: at most %s)\n", "ratio", a / b, e / f, c / d, aim }'
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
