# shellcheck shell=bash
# Shared by the end-to-end scripts (sourced, not run): waiting, and what the X
# server and the window manager show. The sourcing script sets `program_pid`
# before it asks program_ended.

fail() {
    echo "e2e: $*" >&2
    exit 1
}

# Polls `condition` every 50 ms for at most 10 s.
wait_until() {
    local tries=200
    until "$@"; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.05
    done
}

visible_window() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1; }
has_window() { [ -n "$(visible_window "$1")" ]; }
has_no_window() { ! has_window "$1"; }
focus_is() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
# Whether the accessibility bus answers on the session bus.
a11y_bus_up() {
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
        >/dev/null 2>&1
}
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
# Waits until the window captioned `caption` is shown and has the focus, and
# prints its id; `what` names the step in a failure. Call it directly or as an
# assignment, `id=$(focused_window ...)`: either way a failure stops the
# script under set -e.
# A script whose program starts slowly sets window_wait to a more patient
# wait of its own.
focused_window() {
    local caption=$1 what=$2 id wait=${window_wait:-wait_until}
    "$wait" has_window "$caption" || fail "$what: no window '$caption'"
    id=$(visible_window "$caption")
    "$wait" focus_is "$id" || fail "$what: '$caption' did not get the focus"
    echo "$id"
}
# Whether process $1, already running the program under test (not the shell
# that is about to start it), has a handler for signal $2 (TERM, HUP, INT): the
# SigCgt mask in /proc, bit n - 1 for signal n.
catches() {
    local mask number
    [ "$(readlink -f "/proc/$1/exe" 2>/dev/null)" = "$(readlink -f "${program:?}")" ] || return 1
    mask=$(sed -n 's/^SigCgt:[[:space:]]*//p' "/proc/$1/status" 2>/dev/null) || return 1
    [ -n "$mask" ] || return 1
    number=$(kill -l "$2")
    (((16#$mask >> (number - 1)) & 1))
}
program_ended() { ! kill -0 "${program_pid:?}" 2>/dev/null; }
# A folder of the test's own in $work, with the runtime and configuration
# folders in it (so that nothing an earlier run remembered changes what is read
# here), and the processes named in $pids ended with it when the script ends.
e2e_workspace() {
    work=$(mktemp -d)
    export XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/config
    mkdir -p "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME"
    chmod 700 "$XDG_RUNTIME_DIR"
    pids=()
    trap e2e_cleanup EXIT
}
e2e_cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
