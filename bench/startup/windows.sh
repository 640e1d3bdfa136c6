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
# shellcheck source=bench/startup/common.sh
. "$here/common.sh"

if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24" "$0" "$build" "$runs"
fi

program=$build/app/varlo-calculator.exe
floor=$build/tests/windows/startup_floor.exe
for file in "$program" "$floor" "$build/wine-run"; do
    [ -e "$file" ] || { echo "no $file: build the Windows tree first (tools/build-windows)" >&2; exit 1; }
done
tools=$build/bench-startup
build_startup_probe

program_command=("$build/wine-run" "$program")
floor_command=("$build/wine-run" "$floor")
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
compare_startup "under Wine" varlo-calculator.exe
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
