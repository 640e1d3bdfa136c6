#!/usr/bin/env bash
# Runs the built program as a user would, on the X server that tests/with_xvfb.sh started,
# with a small window manager for Alt+F4: opens the cylindrical calculator from
# the keyboard, computes a density, copies the result to the clipboard, closes
# the calculator and the program, and checks the exit status.
set -euo pipefail
program=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# shellcheck source=tests/app/e2e_common.sh
. "$here/e2e_common.sh"
clipboard_is() { [ "$(xclip -o -selection clipboard 2>/dev/null)" = "$1" ]; }

# This test needs the X server it was started on, whatever platform the
# caller's environment asks Qt for (offscreen is common among widget tests).
export QT_QPA_PLATFORM=xcb
runtime_dir=$(mktemp -d)
export XDG_RUNTIME_DIR=$runtime_dir
app=
jwm -f "$here/e2e.jwmrc" &
wm=$!
trap 'kill "$wm" 2>/dev/null; [ -z "$app" ] || kill "$app" 2>/dev/null; rm -rf "$runtime_dir"' EXIT
wait_until wm_running || fail "the window manager did not start"

"$program" &
app=$!
program_pid=$app
main=$(focused_window 'Varlo Package Density Calculator' start)

# The focus starts on the cylindrical button: Enter opens the calculator.
xdotool key Return
focused_window 'CYLINDRICAL SHAPE' Enter >/dev/null

xdotool type 180
xdotool key Tab
xdotool type 60
xdotool key Tab
xdotool type 150
xdotool key Tab
xdotool type 1250
# Tab to "=", press it, Tab to the result and copy it.
xdotool key Tab Return Tab ctrl+c
wait_until clipboard_is 368.4 ||
    fail "clipboard holds '$(xclip -o -selection clipboard 2>/dev/null)', not 368.4"

xdotool key alt+F4
wait_until has_no_window 'CYLINDRICAL SHAPE' || fail "Alt+F4 did not close the calculator"
wait_until focus_is "$main" || fail "the main window did not get the focus back"

xdotool key alt+F4
wait_until program_ended || fail "Alt+F4 did not end the program"
status=0
wait "$app" || status=$?
app=
[ "$status" -eq 0 ] || fail "exit status $status"
echo "e2e: cylindrical calculation through the real program: ok"
