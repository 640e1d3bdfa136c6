#!/usr/bin/env bash
# What a blind user hears: runs the screen reader Orca with speech-dispatcher
# and espeak-ng (speaking into ALSA's null device) against the program, drives
# the cylindrical calculator from the keyboard, and reads from Orca's debug log
# what it spoke. Starts its own session bus, the accessibility bus and openbox
# on the X server that tests/with_xvfb.sh started.
set -euo pipefail
program=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

if [ "${VARLO_E2E_OWN_BUS:-}" != 1 ]; then
    exec env VARLO_E2E_OWN_BUS=1 dbus-run-session -- "$0" "$@"
fi

# shellcheck source=tests/app/e2e_common.sh
. "$here/e2e_common.sh"

work=$(mktemp -d)
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    sleep 0.5
    for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
    if [ "${VARLO_E2E_KEEP_LOG:-}" ]; then cp "$work/orca.log" "$VARLO_E2E_KEEP_LOG" || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

# Everything the screen reader and the speech server keep or read lives here:
# no preferences of the caller's, and sound goes nowhere.
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
export XDG_RUNTIME_DIR=$work/runtime XDG_CACHE_HOME=$work/cache
mkdir -p "$HOME" "$XDG_CONFIG_HOME/speech-dispatcher" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"
cat >"$XDG_CONFIG_HOME/speech-dispatcher/speechd.conf" <<CONF
AudioOutputMethod "alsa"
AudioALSADevice "null"
DefaultModule espeak-ng
CONF
printf 'pcm.!default { type null }\n' >"$HOME/.asoundrc"

export QT_QPA_PLATFORM=xcb
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

/usr/libexec/at-spi-bus-launcher --launch-immediately &
pids+=($!)
wait_until a11y_bus_up || fail "the accessibility bus did not start"
openbox --sm-disable &
pids+=($!)
wait_until wm_running || fail "the window manager did not start"

# The speech server in the foreground, so that it ends with the test.
speech-dispatcher --run-single --timeout 0 >"$work/speechd.out" 2>&1 &
pids+=($!)
speechd_up() { [ -S "$XDG_RUNTIME_DIR/speech-dispatcher/speechd.sock" ]; }
wait_until speechd_up || fail "the speech server did not start"

# Orca writes its debug log through a buffer; opened line-buffered, the log
# shows each utterance as Orca speaks it.
/usr/bin/python3 -c '
import builtins, runpy, sys
log = sys.argv[1]
plain_open = builtins.open
def line_buffered_open(file, mode="r", *args, **kwargs):
    if file == log and "w" in mode:
        kwargs["buffering"] = 1
    return plain_open(file, mode, *args, **kwargs)
builtins.open = line_buffered_open
sys.argv = ["orca", "--replace", "--debug-file=" + log]
runpy.run_path("/usr/bin/orca", run_name="__main__")
' "$work/orca.log" >"$work/orca.out" 2>&1 &
pids+=($!)

"$program" &
program_pid=$!
pids+=("$program_pid")
/usr/bin/python3 "$here/e2e_orca.py" "$program_pid" "$work/orca.log"
status=0
wait "$program_pid" || status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
echo "e2e: what Orca speaks for the worked example: ok"
