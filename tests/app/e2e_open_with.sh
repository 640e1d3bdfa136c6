#!/usr/bin/env bash
# Lots opened the way a file manager opens them: two lots chosen together (one
# comma-separated, one tab-separated, names with spaces) handed to the launcher
# entry of the source tree through GIO (`gio launch` expands its Exec line's
# %F), and the lot windows found and read over AT-SPI. GIO must also list the
# program for both file types.
set -euo pipefail
program=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
top=$here/../..
entry_name=org.example.VarloCalculator.desktop

if [ "${VARLO_E2E_OWN_BUS:-}" != 1 ]; then
    exec env VARLO_E2E_OWN_BUS=1 dbus-run-session -- "$0" "$@"
fi

# shellcheck source=tests/app/e2e_common.sh
. "$here/e2e_common.sh"

export QT_QPA_PLATFORM=xcb
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
e2e_workspace
# The launcher entry as a package installs it, found by GIO through the
# user's data folder, and the program found through PATH as its Exec line asks.
export XDG_DATA_HOME=$work/data
PATH="$(dirname "$program"):$PATH"
mkdir -p "$XDG_DATA_HOME/applications"
cp "$top/app/$entry_name" "$XDG_DATA_HOME/applications/"
update-desktop-database "$XDG_DATA_HOME/applications"

for type in text/csv text/tab-separated-values; do
    gio mime "$type" | sed -n '/^Registered applications:/,/^[^\t]/p' | grep -qxF "	$entry_name" ||
        fail "GIO does not offer the program for $type: $(gio mime "$type" 2>&1)"
done

/usr/libexec/at-spi-bus-launcher --launch-immediately &
pids+=($!)
wait_until a11y_bus_up || fail "the accessibility bus did not start"

first="$work/Lot one.csv"
second="$work/Lot two.tsv"
cp "$top/examples/lot.csv" "$first"
python3 -c 'import csv, sys
csv.writer(open(sys.argv[2], "w", newline=""), delimiter="\t").writerows(csv.reader(open(sys.argv[1], newline="")))' \
    "$first" "$second"

gio launch "$XDG_DATA_HOME/applications/$entry_name" "$first" "$second"
wait_until has_window "Check a lot: Lot one.csv" || fail "no lot window for Lot one.csv"
wait_until has_window "Check a lot: Lot two.tsv" || fail "no lot window for Lot two.tsv"
# %F hands both files to one program, as a file manager's selection.
pid=$(xdotool getwindowpid "$(visible_window "Check a lot: Lot one.csv")")
pids+=("$pid")
[ "$(xdotool getwindowpid "$(visible_window "Check a lot: Lot two.tsv")")" = "$pid" ] ||
    fail "the two lots were not opened by one program"
[ "$(readlink -f "/proc/$pid/exe")" = "$(readlink -f "$program")" ] ||
    fail "the lot windows belong to $(readlink -f "/proc/$pid/exe"), not to $program"
/usr/bin/python3 "$here/e2e_open_with.py" "$pid" "Check a lot: Lot one.csv" "Check a lot: Lot two.tsv"

kill -TERM "$pid"
program_pid=$pid
wait_until program_ended || fail "the program did not end on SIGTERM"
echo "e2e: two lots opened through the launcher entry, each in its window: ok"
