#!/usr/bin/env bash
# Start-up of the Windows build under Wine, as bench/startup/run.sh measures the
# Linux one: the time until the main window is mapped on the X server and the
# resident memory a second later, median of repeated runs, beside a minimal Qt
# Widgets window built the same way (tests/windows builds it as startup_floor).
# Both include Wine's own start, so the ratio is the figure to read.
#
#   bench/startup/windows.sh [WINDOWS_BUILD_DIR] [RUNS]   (defaults: build-windows, 5)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=$(cd "${1:-$here/../../build-windows}" && pwd)
runs=${2:-5}

if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24" "$0" "$build" "$runs"
fi

program=$build/app/varlo-calculator.exe
floor=$build/startup_floor.exe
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
floor_ms=$(cut -d' ' -f1 "$tools/windows-floor.txt" | median)
floor_kib=$(cut -d' ' -f2 "$tools/windows-floor.txt" | median)

printf 'under Wine, median of %d runs   window mapped (ms)   resident 1 s later (KiB)\n' "$runs"
printf '%-32s %18s %26s\n' "varlo-calculator.exe" "$program_ms" "$program_kib"
printf '%-32s %18s %26s\n' "minimal Qt Widgets window" "$floor_ms" "$floor_kib"
awk -v a="$program_ms" -v b="$floor_ms" -v c="$program_kib" -v d="$floor_kib" \
    'BEGIN { printf "%-32s %18.2f %26.2f   (aim: at most 1.25)\n", "ratio", a / b, c / d }'
