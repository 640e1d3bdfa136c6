#!/usr/bin/env bash
# The lot window as a screen reader reads it: opens examples/lot.csv from the
# command line on a private session bus, accessibility bus and window manager,
# then lets e2e_lot.py set a band, read the summary and a marked row, export
# the report and check its text with pdftotext.
set -euo pipefail
program=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
lot=$here/../../examples/lot.csv

if [ "${VARLO_E2E_OWN_BUS:-}" != 1 ]; then
    exec env VARLO_E2E_OWN_BUS=1 dbus-run-session -- "$0" "$@"
fi

# shellcheck source=tests/app/e2e_common.sh
. "$here/e2e_common.sh"

export QT_QPA_PLATFORM=xcb
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
e2e_workspace

/usr/libexec/at-spi-bus-launcher --launch-immediately &
pids+=($!)
wait_until a11y_bus_up || fail "the accessibility bus did not start"
jwm -f "$here/e2e.jwmrc" &
pids+=($!)
wait_until wm_running || fail "the window manager did not start"

# The command line's own answers, before any window.
"$program" --help | grep -q -- '--lot' || fail "--help does not name --lot"
status=0
"$program" --bogus 2>"$work/stderr" || status=$?
[ "$status" -eq 2 ] || fail "an unknown option gave exit status $status, not 2"
grep -q "unrecognized option '--bogus'" "$work/stderr" || fail "an unknown option is not named"

"$program" "$lot" &
app=$!
pids+=("$app")
/usr/bin/python3 "$here/e2e_lot.py" "$app" "$lot" "$work/report.pdf"
status=0
wait "$app" || status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
echo "e2e: a lot checked in its window, read over AT-SPI and reported: ok"
