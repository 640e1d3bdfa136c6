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
# shellcheck source=bench/startup/common.sh
. "$here/common.sh"

if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24" "$0" "$build" "$runs"
fi

program=$build/app/varlo-calculator
[ -x "$program" ] || { echo "no program at $program: build it first" >&2; exit 1; }

tools=$build/bench-startup
build_startup_probe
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

program_command=("$program")
floor_command=("$tools/floor")

echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
compare_startup "no window manager" varlo-calculator
if command -v openbox >/dev/null; then
    openbox --sm-disable &
    wm=$!
    wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
    for _ in $(seq 200); do wm_running && break; sleep 0.05; done
    echo
    compare_startup openbox varlo-calculator
fi
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
