#!/usr/bin/env bash
# Reads the running program through the Linux accessibility bus, as a screen
# reader does: starts its own session bus, the accessibility bus and a small
# window manager on the X server that tests/with_xvfb.sh started, then lets
# e2e_accessibility.py walk the windows and compute through them.
set -euo pipefail
program=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# A private session bus: the accessibility bus is found through it, and nothing
# of the caller's desktop session may answer in its place.
if [ "${VARLO_E2E_OWN_BUS:-}" != 1 ]; then
    exec env VARLO_E2E_OWN_BUS=1 dbus-run-session -- "$0" "$@"
fi

# shellcheck source=tests/app/e2e_common.sh
. "$here/e2e_common.sh"

export QT_QPA_PLATFORM=xcb
# Qt asks the desktop whether a screen reader runs; here none announces itself.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
runtime_dir=$(mktemp -d)
export XDG_RUNTIME_DIR=$runtime_dir
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    # A program stuck in its event loop may not end on SIGTERM.
    sleep 0.5
    for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
    rm -rf "$runtime_dir"
}
trap cleanup EXIT

/usr/libexec/at-spi-bus-launcher --launch-immediately &
pids+=($!)
wait_until a11y_bus_up || fail "the accessibility bus did not start"
jwm -f "$here/e2e.jwmrc" &
pids+=($!)
wait_until wm_running || fail "the window manager did not start"

"$program" &
app=$!
pids+=("$app")
/usr/bin/python3 "$here/e2e_accessibility.py" "$app"
status=0
wait "$app" || status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
echo "e2e: the windows as assistive technology reads them: ok"
