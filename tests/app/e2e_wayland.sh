#!/usr/bin/env bash
# Runs the built program on a Wayland compositor, with no X11 display in its
# environment and no platform chosen for it: Qt must pick Wayland itself. The
# compositor is weston, nested in the X server that tests/with_xvfb.sh started (weston's
# x11 backend): its headless backend has no seat, so no keyboard and no
# clipboard. Keys typed with xdotool reach weston's window and so the program;
# the program's Wayland protocol log shows when its windows get the keyboard.
# Each start opens one calculator, pastes its first value with wl-copy, types
# the others, computes the worked example and copies the result, which
# wl-paste reads; SIGTERM then ends it with status 0.
set -euo pipefail
[ -z "${VARLO_E2E_KEEP:-}" ] || set -x
program=$(realpath "$1")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# shellcheck source=tests/app/e2e_common.sh
. "$here/e2e_common.sh"

scratch=$(mktemp -d)
export XDG_RUNTIME_DIR=$scratch/run
mkdir -m 700 "$XDG_RUNTIME_DIR"
compositor=
app=
trap '[ -z "$app" ] || kill -9 "$app" 2>/dev/null; [ -z "$compositor" ] || kill "$compositor" 2>/dev/null
      [ -n "${VARLO_E2E_KEEP:-}" ] || rm -rf "$scratch"' EXIT

socket=varlo-e2e
weston --backend=x11-backend.so --socket="$socket" --idle-time=0 --width=1200 --height=900 \
    >"$scratch/weston.log" 2>&1 &
compositor=$!
socket_ready() { [ -S "$XDG_RUNTIME_DIR/$socket" ]; }
wait_until socket_ready || fail "weston did not start: $(cat "$scratch/weston.log")"
# Keys reach the window under the pointer: weston's, which fills the screen.
xdotool mousemove 600 450

protocol_log=$scratch/protocol.log
# How often the program's windows have got the keyboard so far.
keyboard_entries() { grep -c 'wl_keyboard@[0-9]*\.enter(' "$protocol_log" 2>/dev/null || true; }
keyboard_entered() { [ "$(keyboard_entries)" -ge "$1" ]; }
wayland() { WAYLAND_DISPLAY=$socket "$@"; }
# How many top-level windows the program has asked for so far.
toplevels() { grep -c 'xdg_surface@[0-9]*\.get_toplevel(' "$protocol_log" 2>/dev/null || true; }
clipboard_is() { [ "$(wayland timeout 5 wl-paste --no-newline 2>/dev/null)" = "$1" ]; }

# check_calculator KEYS RESULT VALUE... : KEYS on the main window open the
# calculator; the first VALUE is pasted, the others typed, one per field.
check_calculator() {
    local keys=$1 result=$2 first=$3 value entered
    shift 3
    : >"$protocol_log"
    env --default-signal -u DISPLAY -u QT_QPA_PLATFORM WAYLAND_DISPLAY="$socket" \
        WAYLAND_DEBUG=1 "$program" 2>"$protocol_log" &
    app=$!
    program_pid=$app
    wait_until keyboard_entered 1 || fail "$result: the main window never got the keyboard"
    grep -q "Varlo Package Density Calculator" "$protocol_log" || fail "$result: no main window"

    # The program logs the keyboard's arrival when it reads it and acts on it
    # in a later turn of its event loop; on a busy machine keys typed in
    # between reach a window that does not yet know it has the keyboard, and
    # are lost. Typed once more only then: while no second window was asked
    # for, none of them did anything.
    local attempt
    for attempt in 1 2; do
        # shellcheck disable=SC2086 # the keys are separate words on purpose
        xdotool key $keys
        ! wait_until keyboard_entered 2 || break
        [ "$(toplevels)" -le 1 ] || fail "$result: a calculator opened but did not get the keyboard"
        [ "$attempt" -eq 1 ] || fail "$result: no calculator opened"
    done

    # wl-copy takes the keyboard for a moment to set the selection; the
    # calculator gets it back, with the offer of the copied text.
    entered=$(keyboard_entries)
    wayland wl-copy "$first"
    wait_until keyboard_entered $((entered + 1)) || fail "$result: the keyboard did not come back"
    xdotool key ctrl+v
    for value in "$@"; do
        xdotool key Tab
        xdotool type "$value"
    done
    # Tab to "=", press it, Tab to the result and copy it.
    xdotool key Tab Return Tab ctrl+c
    wait_until clipboard_is "$result" ||
        fail "clipboard holds '$(wayland wl-paste --no-newline 2>/dev/null)', not $result"

    wait_until catches "$app" TERM || fail "$result: SIGTERM is not caught"
    kill -TERM "$app"
    wait_until program_ended || fail "$result: SIGTERM did not end the program"
    local status=0
    wait "$app" || status=$?
    app=
    [ "$status" -eq 0 ] || fail "$result: exit status $status after SIGTERM"
}

check_calculator Return 368.4 180 60 150 1250
check_calculator "Right Return" 444.3 200 160 150 72 52 1500
echo "e2e: both calculators on Wayland, with a paste from wl-copy and SIGTERM: ok"
