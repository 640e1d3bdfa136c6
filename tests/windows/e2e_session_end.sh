#!/usr/bin/env bash
# The Windows program under Wine, a calculator open, when the session ends:
# Windows asks with WM_QUERYENDSESSION, tells with WM_ENDSESSION and may end the
# process right after; the program must have ended by itself, with status 0,
# without a question.
#   e2e_session_end.sh <wine-run> <varlo-calculator.exe> <end_session.exe>
set -euo pipefail
wine_run=$1
program=$2
end_session=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tests/windows/e2e_common.sh
. "$here/e2e_common.sh"

app=
wm=
trap '[ -z "$app" ] || kill "$app" 2>/dev/null; [ -z "$wm" ] || kill "$wm" 2>/dev/null' EXIT
start_window_manager
"$wine_run" "$program" &
app=$!
# shellcheck disable=SC2034 # read by program_ended
program_pid=$app
wine_window 'Varlo Package Density Calculator' start >/dev/null
xdotool key Return
wine_window 'CYLINDRICAL SHAPE' 'Enter' >/dev/null
xdotool type 180

status=0
timeout 60 env -u QT_QPA_PLATFORM "$wine_run" "$end_session" 'Varlo Package Density Calculator' ||
    status=$?
[ "$status" -eq 0 ] || fail "the program did not agree to end the session (status $status)"
wait_long program_ended || fail "the program still runs after the session ended"
status=0
wait "$app" || status=$?
app=
[ "$status" -eq 0 ] || fail "exit status $status"
echo "e2e: the program ends with the Windows session: ok"
