#!/usr/bin/env bash
# Cells copied from a spreadsheet and pasted as a lot, through a real
# clipboard: xclip owns the X clipboard with a tab-separated table, as a
# spreadsheet leaves it; Ctrl+Shift+V in the main window opens a lot window
# with it; File > Export CSV… writes it, and the file must be what
# varlo-density --delimiter tab writes for the same text.
set -euo pipefail
program=$1
density=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# shellcheck source=tests/app/e2e_common.sh
. "$here/e2e_common.sh"

export QT_QPA_PLATFORM=xcb
e2e_workspace

jwm -f "$here/e2e.jwmrc" &
pids+=($!)
wait_until wm_running || fail "the window manager did not start"

# A German sheet's cells: decimal commas, a thousands point, a typing slip.
printf 'Spindel\tpackage_diameter\ttube_diameter\ttraverse\tyarn_weight\r\n1\t180,0\t60\t150\t1.250\r\n2\t180,5\t60\t150\t1250\r\n3\t18O\t60\t150\t1250\r\n' >"$work/table.txt"
xclip -selection clipboard -quiet -i "$work/table.txt" 2>/dev/null &
pids+=($!)
clipboard_holds_table() { xclip -o -selection clipboard 2>/dev/null | grep -q '^Spindel'; }
wait_until clipboard_holds_table || fail "xclip did not take the clipboard"

"$program" &
app=$!
pids+=("$app")
program_pid=$app
focused_window 'Varlo Package Density Calculator' start >/dev/null

xdotool key ctrl+shift+v
lot_window() { xdotool search --onlyvisible --name '^Check a lot: pasted at ' 2>/dev/null | head -n 1; }
has_lot_window() { [ -n "$(lot_window)" ]; }
wait_until has_lot_window || fail "Ctrl+Shift+V opened no lot window titled as pasted"
lot=$(lot_window)
wait_until focus_is "$lot" || fail "the pasted lot's window did not get the focus"

# File > Export CSV… (its letter S) from the keyboard, into the file dialog's name field.
exported=$work/pasted-checked.csv
xdotool key alt+f
sleep 0.3
xdotool key s
wait_until has_window 'Export CSV as varlo-density writes it' || fail "File > Export CSV… opened no dialog"
sleep 0.5
xdotool key ctrl+a
xdotool type --delay 20 "$exported"
xdotool key Return
exported_written() { [ -s "$exported" ]; }
wait_until exported_written || fail "the export was not written"
wait_until has_no_window 'Export CSV as varlo-density writes it' || fail "the file dialog stayed open"

status=0
"$density" --delimiter tab "$work/table.txt" >"$work/command.csv" || status=$?
[ "$status" -eq 1 ] || fail "varlo-density gave exit status $status for a lot with an invalid row"
cmp -s "$exported" "$work/command.csv" ||
    fail "the export differs from what varlo-density writes:
$(diff "$exported" "$work/command.csv")"
grep -q $'^1\t180,0\t60\t150\t1.250\t368,4\tok\r$' "$exported" ||
    fail "row 1 is not read with decimal commas: $(head -n 2 "$exported")"

xdotool key ctrl+w
wait_until has_no_window "$(xdotool getwindowname "$lot" 2>/dev/null || echo gone)" || true
xdotool key alt+F4
wait_until program_ended || fail "Alt+F4 did not end the program"
status=0
wait "$app" || status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
echo "e2e: a table pasted from the X clipboard checked as a lot and exported: ok"
