# shellcheck shell=bash
# Shared by the Windows end-to-end scripts (sourced): Wine's windows on the X
# server that tests/with_xvfb.sh started, under a window manager (without one,
# keystrokes sent to Wine's windows can be lost). Every call to an X tool is
# bounded: one hung once.

# shellcheck source=tests/app/e2e_common.sh
. "$(dirname "${BASH_SOURCE[0]}")/../app/e2e_common.sh"

xdotool() { timeout 20 env xdotool "$@"; }
xprop() { timeout 20 env xprop "$@"; }
clipboard() { timeout 10 xclip -o -selection clipboard 2>/dev/null; }
clipboard_is() { [ "$(clipboard)" = "$1" ]; }

# Polls `condition` every 100 ms for at most 60 s: Wine starts slowly.
wait_long() {
    local tries=600
    until "$@"; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.1
    done
}

# focused_window with Wine's patience.
wine_window() { window_wait=wait_long focused_window "$@"; }

# Openbox rather than the jwm of the Linux scripts. When a calculator closes,
# Wine activates its owner, the main window, as Windows does, but Wine 8 leaves
# the X input focus of a managed window to the window manager. Openbox hands
# it to the closed dialog's owner; jwm 2.4 leaves no window active, the focus on
# the root window, and the next keystrokes to whatever is under the pointer.
start_window_manager() {
    openbox --sm-disable --config-file "$(dirname "${BASH_SOURCE[0]}")/../app/e2e_placement.openbox.xml" &
    # shellcheck disable=SC2034 # killed by the sourcing script's exit trap
    wm=$!
    wait_until wm_running || fail "the window manager did not start"
}

# Types the cylindrical worked example into the open calculator and leaves its
# result on the clipboard.
type_cylindrical_example() {
    local value
    for value in 180 60 150; do
        xdotool type "$value"
        xdotool key Tab
    done
    xdotool type 1250
    # Tab to "=", press it, Tab to the result (which selects it) and copy.
    xdotool key Tab Return Tab ctrl+c
}

# Wine hands the X input focus to a window of its own inside the frame, so the
# active window the window manager names is what tells which window has it.
focus_is() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
