#!/usr/bin/env bash
# Start-up benchmark of Varlo Calculator: the time from process start until the
# main window is viewable, the CPU time the process had used by then, and the
# resident memory one second later, median of
# repeated runs, beside the same figures for a minimal Qt Widgets window (the
# floor no Qt program can go below). Measured twice: on a bare X server, and
# under openbox, where the window placement talks to a window manager. Runs
# under its own Xvfb unless DISPLAY is set; needs a built program and, for the
# second table, openbox.
#
#   bench/startup/run.sh [BUILD_DIR] [RUNS]      (defaults: build, 15)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
runs=${2:-15}
aim=1.25

if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24" "$0" "$build" "$runs"
fi

program=$build/app/varlo-calculator
[ -x "$program" ] || { echo "no program at $program: build it first" >&2; exit 1; }

tools=$build/bench-startup
mkdir -p "$tools"
if [ ! -x "$tools/startup_probe" ] || [ "$here/startup_probe.cpp" -nt "$tools/startup_probe" ]; then
    g++ -std=c++20 -O2 -Wall -Wextra -Werror "$here/startup_probe.cpp" -lX11 -o "$tools/startup_probe"
fi
if [ ! -x "$tools/floor" ] || [ "$here/floor.cpp" -nt "$tools/floor" ]; then
    # shellcheck disable=SC2046 # pkg-config prints several words on purpose
    g++ -std=c++20 -O2 -fPIC "$here/floor.cpp" $(pkg-config --cflags --libs Qt6Widgets) \
        -o "$tools/floor"
fi

export LANG=C.UTF-8 LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb
XDG_RUNTIME_DIR=$(mktemp -d)
export XDG_RUNTIME_DIR
wm=
trap '[ -z "$wm" ] || kill "$wm" 2>/dev/null; rm -rf "$XDG_RUNTIME_DIR"' EXIT

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Prints the table for the desktop as it is now, named $1.
measure() {
    local where=$1 program_ms program_kib program_cpu floor_ms floor_kib floor_cpu
    : >"$tools/program.txt"
    : >"$tools/floor.txt"
    # One warm-up run each fills the page cache, then the two alternate.
    "$tools/startup_probe" 'Varlo Package Density Calculator' "$program" >/dev/null
    "$tools/startup_probe" 'Varlo Startup Floor' "$tools/floor" >/dev/null
    for _ in $(seq "$runs"); do
        "$tools/startup_probe" 'Varlo Package Density Calculator' "$program" >>"$tools/program.txt"
        "$tools/startup_probe" 'Varlo Startup Floor' "$tools/floor" >>"$tools/floor.txt"
    done
    program_ms=$(cut -d' ' -f1 "$tools/program.txt" | median)
    program_kib=$(cut -d' ' -f2 "$tools/program.txt" | median)
    program_cpu=$(cut -d' ' -f3 "$tools/program.txt" | median)
    floor_ms=$(cut -d' ' -f1 "$tools/floor.txt" | median)
    floor_kib=$(cut -d' ' -f2 "$tools/floor.txt" | median)
    floor_cpu=$(cut -d' ' -f3 "$tools/floor.txt" | median)

    printf '%s, median of %d runs\n' "$where" "$runs"
    printf '%-28s %14s %14s %16s\n' "" "viewable (ms)" "CPU (ms)" "resident (KiB)"
    printf '%-28s %14s %14s %16s\n' "varlo-calculator" "$program_ms" "$program_cpu" "$program_kib"
    printf '%-28s %14s %14s %16s\n' "minimal Qt Widgets window" "$floor_ms" "$floor_cpu" "$floor_kib"
    awk -v a="$program_ms" -v b="$floor_ms" -v c="$program_kib" -v d="$floor_kib" \
        -v e="$program_cpu" -v f="$floor_cpu" -v aim="$aim" \
        'BEGIN { printf "%-28s %14.2f %14.2f %16.2f   (aim: at most %s)\n", "ratio", a / b, e / f, c / d, aim }'
}

echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
measure "no window manager"
if command -v openbox >/dev/null; then
    openbox --sm-disable &
    wm=$!
    wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
    for _ in $(seq 200); do wm_running && break; sleep 0.05; done
    echo
    measure "openbox"
fi
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
